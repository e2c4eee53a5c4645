#include "platform/spawn.h"

#include <crt_externs.h>
#include <unistd.h>

namespace platform::spawn {

const char* const opener = "/usr/bin/open";
const short extra_flags = POSIX_SPAWN_CLOEXEC_DEFAULT;

char** environment() {
    return *_NSGetEnviron();
}

int keep_only(posix_spawn_file_actions_t& actions, const std::vector<int>& kept) {
    std::vector<int> descriptors{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    descriptors.insert(descriptors.end(), kept.begin(), kept.end());
    for (const int descriptor : descriptors)
        if (const int error = posix_spawn_file_actions_addinherit_np(&actions, descriptor))
            return error;
    return 0;
}

} // namespace platform::spawn
