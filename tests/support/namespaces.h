#pragma once

#include <optional>
#include <string>

namespace support {

/// Makes this process root in a user namespace of its own, with a mount namespace in which it may mount what it likes
/// and whose mounts nobody else sees. No root is needed outside, only a system that lets users make user namespaces.
/// Nothing when that worked, else why not. The process must have one thread.
std::optional<std::string> enter_namespaces();

} // namespace support
