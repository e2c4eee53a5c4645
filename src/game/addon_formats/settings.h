#pragma once

#include "game/error.h"

#include <optional>
#include <vector>

/// The game's own files that say which add-ons are active. The writers change the lines that are about add-ons and
/// keep every other byte; they refuse to write when the file is no longer what was read.
namespace game::addon_formats {

namespace fs = std::filesystem;

/// What the game writes as "version" into the "options.txt" of this game version.
inline constexpr std::string_view options_version = "3955";

inline constexpr std::string_view resource_packs_key = "resourcePacks";
inline constexpr std::string_view incompatible_packs_key = "incompatibleResourcePacks";

/// "options.txt" as read. Change the first two lists and hand the record to `write_options`.
struct GameOptions {
    fs::path path;
    std::vector<std::string> resource_packs;
    std::vector<std::string> incompatible_resource_packs;
    std::vector<std::string> read_resource_packs;
    std::vector<std::string> read_incompatible_resource_packs;
    /// Absent when the file did not exist.
    std::optional<std::string> read_bytes;
};

game::Result<GameOptions> read_options(const fs::path& game_dir);

/// Whether the file was changed; it is not touched when both lists are as they were read.
game::Result<bool> write_options(const GameOptions& options);

/// Undoes `write_options`: puts the bytes back, or deletes the file when there was none.
game::Result<void> restore_options(const GameOptions& options);

/// "config/iris.properties" as read.
struct IrisSettings {
    fs::path path;
    /// Absent when the file did not exist.
    std::optional<std::string> read_bytes;
    std::optional<std::string> shader_pack;
    bool shaders_enabled = true;
};

game::Result<IrisSettings> read_iris(const fs::path& game_dir);

/// Selects `shader_pack`, or turns shaders off when there is none.
game::Result<void> write_iris(const IrisSettings& settings, const std::optional<std::string>& shader_pack);

/// The bytes of a file of at most 4 MiB; nothing when it does not exist.
game::Result<std::optional<std::string>> read_capped(const fs::path& path);

game::Result<void> create_parent_dir(const fs::path& path);

/// The first line break of `text`; a line feed when it has none.
std::string_view line_ending(std::string_view text);

/// Adds one line, ending the text's last line first if need be.
void append_setting(std::string& text, std::string_view key, char separator, std::string_view value,
                    std::string_view ending);

/// Takes the first line off `text` and returns it with its ending: "\n", "\r\n", "\r", or none at the very end.
std::string_view take_line(std::string_view& text);

std::string_view without_ending(std::string_view line);

/// The text of an "options.txt" after any byte order marks. Fails unless `bytes` are UTF-8.
game::Result<std::string_view> options_body(std::string_view bytes);

} // namespace game::addon_formats
