#pragma once

#include <sys/types.h>

namespace platform {

/// Whether the process has an ordinary window on screen. No when the system gives no list of windows.
bool shows_window(pid_t pid);

} // namespace platform
