#pragma once

#include "game/download/downloader.h"

#include <optional>

namespace game::neoforge {

/// Whether `version` is "21.1." and digits: a stable build for the launcher's version of the game.
bool is_supported(std::string_view version);

/// The N of "21.1.N".
std::optional<std::uint32_t> build_number(std::string_view version);

/// The highest supported version in the text of the repository's "maven-metadata.xml".
Result<std::string> newest_listed(std::string_view listing);

/// Asks the loader's repository for its highest supported version.
Result<std::string> latest_stable(const download::Downloader& downloader, const Cancel& cancel);

} // namespace game::neoforge
