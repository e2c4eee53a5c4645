#pragma once

#include <optional>
#include <string>

namespace base {

/// Bytes from the system's entropy source; nothing when it fails.
std::optional<std::string> random_bytes(std::size_t count);

/// `byte_count` random bytes as lower-case hexadecimal digits, two for each.
std::optional<std::string> random_hex(std::size_t byte_count);

} // namespace base
