#pragma once

#include "game/addon_formats/kind.h"
#include "game/error.h"

#include <optional>

/// The check that every archive passes before it is put into the game folder. It extracts and writes nothing.
namespace game::addon_formats {

inline constexpr std::uint64_t max_archive_size = 256 << 20;

/// What one check may hold in memory at once, at every depth of nesting together: for each archive open, the bytes of
/// its central directory and the records made of them, and the bytes of each nested JAR being read.
inline constexpr std::uint64_t max_held = 256 << 20;

struct Bounds {
    std::uint64_t held = max_held;
};

struct Checked {
    /// Whether a resource pack declares support for this game version. Absent for the other kinds.
    std::optional<bool> format_compatible;
};

/// Accepts a sound ZIP with safe names and bounded content that is laid out as the game expects of `kind`.
/// Every entry is inflated and checked against its size and CRC. The JARs nested in a mod that the loader loads with it
/// are checked in memory as mods too, within the limits of the one archive, so that none of them is the auth mod.
game::Result<Checked> validate_zip(const std::filesystem::path& path, Kind kind, Bounds bounds = {});

/// The same check of an archive in memory.
game::Result<Checked> validate_zip_bytes(std::string_view bytes, Kind kind, Bounds bounds = {});

/// An entry's name without a trailing slash.
game::Result<void> check_entry_path(std::string_view name);

/// Whether the pack that this "pack.mcmeta" describes supports this game version.
game::Result<bool> read_pack_mcmeta(std::string_view bytes);

bool has_shader_extension(std::string_view name);

} // namespace game::addon_formats
