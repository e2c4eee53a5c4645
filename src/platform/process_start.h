#pragma once

#include <cstdint>
#include <expected>

#include <sys/types.h>

namespace platform {

/// When a process began. It never changes while the process lives, whoever asks, and is good only for comparing.
struct ProcessStart {
    std::uint64_t seconds = 0;
    std::uint64_t micros = 0;
};

enum class ProcessFault {
    /// There is no such process, or the system would not describe it.
    Unknown,
    /// It has ended and waits to be reaped.
    Ended,
};

std::expected<ProcessStart, ProcessFault> process_start(pid_t pid);

} // namespace platform
