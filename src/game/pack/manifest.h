#pragma once

#include "base/json_record.h"
#include "game/addon_formats/kind.h"
#include "game/error.h"

#include <array>

namespace game::pack {

/// What becomes of a file that already stands where the pack wants to write.
enum class Rule : std::uint8_t {
    /// It is backed up and overwritten, and checked before every launch.
    Replace,
    /// It is backed up and overwritten; the player may change it afterwards.
    Backup,
    /// It is kept.
    Preserve,
};

constexpr std::array<std::string_view, 3> json_names(Rule) {
    return {"replace", "backup", "preserve"};
}

struct PackFile {
    /// Relative to the game folder.
    std::string path;
    /// Also the file's name in the pack cache.
    std::string sha256;
    std::uint64_t size = 0;
    std::optional<std::string> url;
    /// The source file, relative to the manifest's folder. A valid file has either this or `url`.
    std::optional<std::string> local;
    Rule rule = Rule::Replace;
    std::optional<std::string> license;

    bool operator==(const PackFile&) const = default;

    static constexpr json::Record json_record{"PackFile", json::UnknownKeys::Refuse, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("path", self.path);
        field("sha256", self.sha256);
        field("size", self.size);
        field("url", self.url, json::Presence::OmittedWhenEmpty);
        field("local", self.local, json::Presence::OmittedWhenEmpty);
        field("rule", self.rule);
        field("license", self.license, json::Presence::OmittedWhenEmpty);
    }
};

/// A modpack as the launcher applies it.
struct Manifest {
    std::uint32_t format = 0;
    std::string id;
    std::string version;
    std::string minecraft;
    std::string neoforge;
    /// In the order in which they are applied.
    std::vector<PackFile> files;

    bool operator==(const Manifest&) const = default;

    static constexpr json::Record json_record{"Manifest", json::UnknownKeys::Refuse, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("format", self.format);
        field("id", self.id);
        field("version", self.version);
        field("minecraft", self.minecraft);
        field("neoforge", self.neoforge);
        field("files", self.files);
    }
};

/// Confines a pack to the folders it may write, under the rule that each kind of file must have.
Result<void> validate(const Manifest& manifest);

/// For stored manifests, which may still list a `launcher_owned_config`: drops that entry, then validates.
Result<void> validate_owned(Manifest& manifest);

/// Whether `path` is the player's shader settings, which no pack manages.
bool launcher_owned_config(std::string_view path);

/// The kind of a ZIP directly in "resourcepacks" or "shaderpacks".
std::optional<game::addon_formats::Kind> archive_kind(std::string_view path);

/// Whether `path` is one of the few KubeJS files that client and server must agree on.
bool is_shared_kubejs(std::string_view path);

bool is_mod(std::string_view path);

/// Mods, archives and shared KubeJS files leave with the pack version that brought them. Configs stay.
bool is_pack_owned(std::string_view path);

/// 1 to 96 ASCII letters, digits, dots, hyphens and underscores.
bool is_identifier(std::string_view text);

} // namespace game::pack
