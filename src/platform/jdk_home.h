#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>

namespace platform {

/// The home of the Java 21 for ARM64 that /usr/libexec/java_home names; none on a system without that tool.
std::optional<std::filesystem::path> jdk_home(const std::stop_token& stop);

} // namespace platform
