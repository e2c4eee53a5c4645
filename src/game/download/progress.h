#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace game::download {

/// One report of a long operation. A phase that counts nothing has only a title: `progress({.title = "…"})`.
struct Progress {
    std::optional<std::uint64_t> total_bytes;
    std::string title;
    std::string detail;
    std::uint64_t done_bytes = 0;
    std::uint64_t done_files = 0;
    std::uint64_t total_files = 0;
    double bytes_per_second = 0;
};

/// Called from any thread of the operation, though by one batch never twice at once. It must return quickly.
using ProgressCallback = std::function<void(Progress)>;

} // namespace game::download
