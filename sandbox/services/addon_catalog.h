#pragma once

#include "sandbox/sandbox.h"

namespace sandbox {

/// The community's catalog of add-ons, with their files and pictures.
class AddonCatalog {
public:
    struct File {
        std::string name;
        std::string bytes;

        std::string url() const;
    };

    struct Addon {
        std::string id;
        std::string title;
        std::string description;
        /// "resource", "shader" or "mod".
        std::string kind;
        std::string category;
        bool recommended = false;
        /// Its own file first, then the libraries it needs. A first file without bytes is named but not offered.
        std::vector<File> files;
        /// A PNG; the add-on has no picture when this is empty.
        std::string picture;
        /// Changes the picture's address, as a catalog does that makes browsers fetch a picture anew; the server
        /// ignores the query that it adds.
        int picture_revision = 0;

        std::string picture_url() const;
    };

    /// Publishes `standard_addons`.
    explicit AddonCatalog(Sandbox& box);

    /// Replaces the catalog. The files that were served stay.
    void publish(std::vector<Addon> addons);

    const std::vector<Addon>& addons() const { return addons_; }
    const Addon& addon(std::string_view id) const;
    json::Value document() const;

private:
    Sandbox& box_;
    std::vector<Addon> addons_;
};

/// Six resource packs, among them the launcher's own "totem-korvash", three shader packs and four mods, of which
/// "trail-map" and "quiet-steps" share a library.
std::vector<AddonCatalog::Addon> standard_addons();

// The least that passes for an add-on of each kind; different names give different bytes.
std::string make_resource_pack(std::string_view name, int pack_format = 34);
std::string make_shader_pack(std::string_view name);
std::string make_mod(std::string_view name);

} // namespace sandbox
