#pragma once

#include "game/distribution/source.h"
#include "game/pack/manifest.h"

namespace game::distribution {

/// The one loader version that a published pack may ask for.
inline constexpr std::string_view neoforge_version = "21.1.266";

/// Who needs a file. The server's own files are validated like the rest but never downloaded.
enum class Side : std::uint8_t { Client, Server, Both };

constexpr std::array<std::string_view, 3> json_names(Side) {
    return {"client", "server", "both"};
}

struct PublishedFile {
    std::string path;
    std::string sha256;
    std::uint64_t size = 0;
    std::string url;
    Side side = Side::Both;
    pack::Rule rule = pack::Rule::Replace;
    std::string license;

    bool operator==(const PublishedFile&) const = default;

    static constexpr json::Record json_record{"PublishedFile", json::UnknownKeys::Refuse};
    static void json_fields(auto& self, auto& field) {
        field("path", self.path);
        field("sha256", self.sha256);
        field("size", self.size);
        field("url", self.url);
        field("side", self.side);
        field("rule", self.rule);
        field("license", self.license);
    }
};

/// The modpack as the community publishes it. The content of a published version never changes.
struct Published {
    std::uint32_t format = 0;
    std::string pack_id;
    std::string version;
    std::string minecraft;
    std::string neoforge;
    /// The oldest launcher that may use this manifest.
    std::string min_launcher;
    std::vector<PublishedFile> files;

    Result<void> validate(const Source& source) const;

    /// The pack to apply: the client's files, each found beside the manifest under its SHA-256.
    pack::Manifest client_manifest() const;

    /// Whether the two differ at most in the addresses of their files.
    bool identical_content(const Published& other) const;

    bool operator==(const Published&) const = default;

    static constexpr json::Record json_record{"Published", json::UnknownKeys::Refuse};
    static void json_fields(auto& self, auto& field) {
        field("format", self.format);
        field("pack_id", self.pack_id);
        field("version", self.version);
        field("minecraft", self.minecraft);
        field("neoforge", self.neoforge);
        field("min_launcher", self.min_launcher);
        field("files", self.files);
    }
};

} // namespace game::distribution
