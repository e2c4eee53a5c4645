#pragma once

#include "game/download/downloader.h"
#include "game/zip.h"

namespace game::neoforge {

/// The loader's installer JAR and the two documents in it.
struct Installer {
    fs::path installer_path;
    std::string neoforge_version;
    /// How to make the patched client: data, processors and the libraries that they need.
    json::Value install_profile;
    /// The version document that is launched.
    json::Value version_json;
};

/// Downloads the installer of `version` into `cache`, checked against its published digest, and reads it.
Result<Installer> fetch_installer(const download::Downloader& downloader, const std::string& version,
                                  const fs::path& cache, const Cancel& cancel,
                                  const download::ProgressCallback& progress);

/// Reads an installer that is on disk and makes sure that it is the one for `version`.
Result<Installer> read_installer(const fs::path& path, const std::string& version);

/// The name of an entry that the install profile refers to as "/name".
std::string_view entry_name(std::string_view reference);

/// An entry without which the JAR is a broken archive.
Result<ZipEntry> required_entry(const ZipReader& jar, std::string_view name);

} // namespace game::neoforge
