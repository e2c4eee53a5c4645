#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <thread>
#include <vector>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

/// The C library's clone under the name that sanitisers leave alone: what they put in its place takes a clone for the
/// start of a process, not of a thread.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the C library's own name for it.
extern "C" int __clone(int (*function)(void*), void* stack, int flags, void* argument, ...);

namespace {

/// What each of those threads runs: nothing, then the C library's own call to end it. Left out of a sanitiser's
/// watch, which these threads know nothing of.
__attribute__((no_sanitize("thread"))) int nothing(void*) {
    return 0;
}

/// Starts threads one after another, each of which ends as soon as it has begun, and waits for each to end. They are
/// made by the system call alone, below the C library and whatever watches its threads, so that a tracer sees nothing
/// of them but their start and their end.
bool start_and_end_threads(int count) {
    constexpr int flags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM |
                          CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID;
    std::vector<char> stack(64 << 10);
    // The system clears it and wakes its waiters when the thread has ended.
    std::atomic<pid_t> running;
    for (int thread = 0; thread < count; ++thread) {
        if (::__clone(nothing, stack.data() + stack.size(), flags, nullptr, reinterpret_cast<pid_t*>(&running), nullptr,
                      reinterpret_cast<pid_t*>(&running)) == -1)
            return false;
        for (pid_t id = running.load(); id != 0; id = running.load())
            ::syscall(SYS_futex, &running, FUTEX_WAIT, id, nullptr, nullptr, 0);
    }
    return true;
}

/// Does that from several threads at once, none of them the first, whose news a tracer takes first of all.
bool crowd() {
    std::array<std::thread, 4> starters;
    std::array<bool, starters.size()> started{};
    for (std::size_t starter = 0; starter < starters.size(); ++starter)
        starters[starter] = std::thread([&started, starter] { started[starter] = start_and_end_threads(100); });
    for (auto& starter : starters)
        starter.join();
    return std::ranges::all_of(started, std::identity());
}

} // namespace

/// tavrel-threads FOLDER [--stay | --crowd]
///
/// Stops itself with SIGSTOP, so that a tracer can take it before it does anything. Then it makes FOLDER/here and
/// renames it to FOLDER/there, while threads of its own that it has just woken end. With --stay it then waits until
/// it is killed; with --crowd four threads of its own first start and end a hundred threads each, one after another, as
/// fast as they can.
int main(int argc, char** argv) {
    const std::string_view option = argc == 3 ? argv[2] : "";
    if (argc < 2 || argc > 3 || (argc == 3 && option != "--stay" && option != "--crowd")) {
        std::cerr << "usage: tavrel-threads FOLDER [--stay | --crowd]\n";
        return 2;
    }
    std::raise(SIGSTOP);
    if (option == "--crowd" && !crowd())
        return 1;
    const std::filesystem::path folder = argv[1];
    std::ofstream(folder / "here") << "here";
    int wake[2];
    if (::pipe(wake) != 0)
        return 1;
    // Each ends at once, with no call of the C library's own between its wake and its end; the C library, and a
    // sanitiser that watches its threads, never learn of that end, so nothing waits for it.
    constexpr int workers = 8;
    for (int worker = 0; worker < workers; ++worker)
        std::thread([awake = wake[0]] {
            char byte = 0;
            if (::read(awake, &byte, 1) == 1)
                ::syscall(SYS_exit, 0);
        }).detach();
    if (::write(wake[1], "!!!!!!!!", workers) != workers)
        return 1;
    std::filesystem::rename(folder / "here", folder / "there");
    if (option == "--stay")
        for (;;)
            ::pause();
    return 0;
}
