#pragma once

#include "sandbox/sandbox.h"

namespace sandbox {

/// The community's modpack host: the published manifest and the files that it lists.
class Modpack {
public:
    struct File {
        std::string path;
        std::string content;
        std::string rule = "replace";
        std::string side = "both";
    };

    struct Release {
        std::string version;
        std::vector<File> files;
        std::string pack_id = "tavrelholm";

        /// Throws when the release has no such file.
        const File& file(std::string_view path) const;

        /// Adds the file, or replaces the one with its path.
        Release& put(File file);
        Release& drop(std::string_view path);
    };

    /// Starts with `first_release` published.
    explicit Modpack(Sandbox& box);

    /// Version 1.0.0: two mods, a config under each rule, a resource pack, and a mod that only the server needs.
    static Release first_release();

    /// Version 1.1.0: one mod updated, one dropped and one added, and both configs changed.
    static Release next_release();

    /// Makes `release` the one in the manifest. The files of earlier releases stay available.
    void publish(const Release& release);

    /// Takes a release's files off the host, and leaves the manifest as it is.
    void withdraw(const Release& release);

    static std::string file_url(const Release& release, const File& file);

    /// The document that `publish` serves.
    static json::Value manifest(const Release& release);

private:
    Sandbox& box_;
};

} // namespace sandbox
