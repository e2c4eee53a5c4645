#pragma once

#include "base/json_record.h"
#include "game/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The records of "profile.json".
namespace game::profile {

/// The one version of the game that the launcher installs.
inline constexpr std::string_view minecraft_version = "1.21.1";

/// A file that the launcher put in place and can verify.
struct ManagedFile {
    /// Relative to the base folder of its list, with "/" between the names.
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;

    bool operator==(const ManagedFile&) const = default;

    static constexpr json::Record json_record{"ManagedFile", json::UnknownKeys::Ignore, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("path", self.path);
        field("size", self.size);
        field("sha256", self.sha256);
    }
};

/// A completed installation of the client.
struct Installation {
    /// Relative to the profile folder; see `Store::installation_dir`.
    std::string directory;
    std::string minecraft;
    std::string neoforge;
    /// The id of the loader's version document, which is the one to launch.
    std::string version_id;
    /// The digest of the publisher's version document that the installation was made from.
    std::string minecraft_metadata_sha1;
    /// The runtime that ran the installer.
    fs::path java;
    std::string assets_index;
    /// Below the installation's folder.
    std::vector<ManagedFile> files;
    /// Below `Store::assets_dir`.
    std::vector<ManagedFile> assets;

    bool operator==(const Installation&) const = default;

    static constexpr json::Record json_record{"Installation", json::UnknownKeys::Ignore, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("directory", self.directory);
        field("minecraft", self.minecraft);
        field("neoforge", self.neoforge);
        field("version_id", self.version_id);
        field("minecraft_metadata_sha1", self.minecraft_metadata_sha1);
        field("java", self.java);
        field("assets_index", self.assets_index);
        field("files", self.files);
        field("assets", self.assets);
    }
};

/// As constructed, the profile of a folder in which nothing was ever installed.
struct GameProfile {
    std::uint32_t format = 1;
    std::string id = "main";
    std::string name = "Tavrel Minecraft";
    std::string minecraft{minecraft_version};
    std::string loader = "neoforge";
    /// The version being installed, or the last one installed.
    std::optional<std::string> neoforge;
    std::optional<Installation> installation;
    /// An installation was started and not committed; such a client is never launched.
    bool pending = false;
    /// The runtime in use, whoever chose it.
    std::optional<fs::path> java_override;
    /// The runtime that the player picked by hand.
    std::optional<fs::path> java_preferred;
    /// Why the last installation failed.
    std::optional<std::string> last_error;
    /// Relative to the profile folder: the name to which a run is moving its staging folder. It is recorded only from
    /// just before that rename until the save that names the installation, so that a run cut short between the two
    /// leaves the folder known to the next. Absent from the file the rest of the time.
    std::optional<std::string> committing;

    bool operator==(const GameProfile&) const = default;

    static constexpr json::Record json_record{"GameProfile"};
    static void json_fields(auto& self, auto& field) {
        field("format", self.format);
        field("id", self.id);
        field("name", self.name);
        field("minecraft", self.minecraft);
        field("loader", self.loader);
        field("neoforge", self.neoforge);
        field("installation", self.installation);
        field("pending", self.pending);
        field("java_override", self.java_override);
        field("java_preferred", self.java_preferred, json::Presence::OmittedWhenEmpty);
        field("last_error", self.last_error);
        field("committing", self.committing, json::Presence::OmittedWhenEmpty);
    }
};

} // namespace game::profile
