#pragma once

#include "appearance/model.h"
#include "game/addon_formats/files.h"
#include "game/files.h"

/// The JSON records in the profile folder that the manager reads and keeps.
namespace appearance {

/// Nothing when the file is missing.
template <class Record>
Result<std::optional<Record>> read_state_file(const fs::path& path) {
    if (!TRY(game::addon_formats::file_status(path)))
        return std::nullopt;
    const std::string text =
        TRY(game::files::read_bytes(path, game::files::metadata_limit, "Слишком большой манифест оформления."));
    return TRY(json::from_text<Record>(text));
}

template <class Record>
Result<void> write_state_file(const fs::path& path, const Record& record) {
    const fs::path checked = TRY(game::addon_formats::checked_path(path));
    return game::files::write_json(checked, record);
}

/// Sets a state file that cannot be read aside, for `why`, as `game::files::set_aside_unreadable` does, and notes it
/// in the diagnostics. The caller holds the installation lock. Returns the sentence that tells the player.
Result<std::string> set_aside(const Store& store, const fs::path& path, const game::Error& why);

} // namespace appearance
