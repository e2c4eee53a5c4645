#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class Choose { File, Folder };

/// Shows the system's open panel and waits for one path; nothing when the player cancels. The event loop runs
/// meanwhile, so any state may have changed on return. The error is a message for the player.
std::expected<std::optional<std::filesystem::path>, std::string> choose_path(std::string_view title, Choose what);

} // namespace platform
