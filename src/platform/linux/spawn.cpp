#include "platform/spawn.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace platform::spawn {

const char* const opener = "xdg-open";
const short extra_flags = 0;

char** environment() {
    return environ;
}

int keep_only(posix_spawn_file_actions_t& actions, const std::vector<int>& kept) {
    const int highest = kept.empty() ? STDERR_FILENO : std::max(STDERR_FILENO, std::ranges::max(kept));
    for (int descriptor = STDERR_FILENO + 1; descriptor <= highest; ++descriptor) {
        // Duplicating a descriptor onto itself clears its close-on-exec flag.
        const int error = std::ranges::count(kept, descriptor) > 0
                              ? posix_spawn_file_actions_adddup2(&actions, descriptor, descriptor)
                              : posix_spawn_file_actions_addclose(&actions, descriptor);
        if (error != 0)
            return error;
    }
    return posix_spawn_file_actions_addclosefrom_np(&actions, highest + 1);
}

base::IoResult<std::array<base::Descriptor, 2>> private_pipe() {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return base::last_error();
    return std::array{base::Descriptor(ends[0]), base::Descriptor(ends[1])};
}

} // namespace platform::spawn
