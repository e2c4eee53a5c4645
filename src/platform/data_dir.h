#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace platform {

/// The launcher's own folder below `HOME`, or a message for the player. The folder is not created.
std::expected<std::filesystem::path, std::string> data_dir();

} // namespace platform
