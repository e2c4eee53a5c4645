#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

/// tavrel-ending-game FILE
///
/// A game that holds the install lock through its standard input and ends as a game with many threads may: its first
/// thread ends on SIGTERM, and the process goes on until its last thread ends, which it does once someone opens FILE,
/// such as the lock file (within a minute in any case). It writes a line to its standard output once it is ready for
/// SIGTERM.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tavrel-ending-game FILE\n";
        return 2;
    }
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, argv[1], IN_OPEN) < 0)
        return 1;
    std::thread([watch] {
        pollfd opened{watch, POLLIN, 0};
        ::poll(&opened, 1, 60'000);
        std::_Exit(0);
    }).detach();
    std::cout << "ready\n" << std::flush;
    int signal = 0;
    sigwait(&terminate, &signal);
    // The first thread alone, as the C library never ends it.
    ::syscall(SYS_exit, 0);
}
