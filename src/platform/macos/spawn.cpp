#include "platform/spawn.h"

#include <crt_externs.h>
#include <fcntl.h>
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

base::IoResult<std::array<base::Descriptor, 2>> private_pipe() {
    std::array<int, 2> ends{};
    if (::pipe(ends.data()) != 0)
        return base::last_error();
    std::array pipe{base::Descriptor(ends[0]), base::Descriptor(ends[1])};
    for (const auto& end : pipe) {
        if (::fcntl(end.get(), F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(end.get(), F_SETFL, O_NONBLOCK) != 0)
            return base::last_error();
    }
    return pipe;
}

} // namespace platform::spawn
