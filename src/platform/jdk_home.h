#pragma once

#include "base/stop.h"

#include <filesystem>
#include <optional>

namespace platform {

/// The home of the Java 21 for ARM64 that /usr/libexec/java_home names; none on a system without that tool.
std::optional<std::filesystem::path> jdk_home(const base::StopToken& stop);

} // namespace platform
