#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

/// Writes where nothing is mapped, as a real fault does, on a thread other than the main one.
[[gnu::noinline]] void a_function_that_crashes() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

/// What a child that crashes writes to its standard error, and how it ended.
struct Crash {
    std::string errors;
    int status = 0;
};

Crash crash_a_child() {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0)
        throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDERR_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        std::thread(a_function_that_crashes).join();
        ::_exit(0);
    }
    ::close(pipe[1]);
    Crash crash;
    const auto deadline = std::chrono::steady_clock::now() + 150s;
    for (std::array<char, 4096> buffer{}; std::chrono::steady_clock::now() < deadline;) {
        pollfd watched{pipe[0], POLLIN, 0};
        if (::poll(&watched, 1, 1000) <= 0)
            continue;
        const ssize_t count = ::read(pipe[0], buffer.data(), buffer.size());
        if (count <= 0)
            break;
        crash.errors.append(buffer.data(), static_cast<std::size_t>(count));
    }
    ::close(pipe[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, &crash.status, 0);
    return crash;
}

TEST(CrashReport, ACrashShowsTheStacksOfTheProgramAndEndsItWithItsSignal) {
    const Crash crash = crash_a_child();
    EXPECT_TRUE(WIFSIGNALED(crash.status) && WTERMSIG(crash.status) == SIGSEGV) << crash.status;
    EXPECT_NE(crash.errors.find("crashed with signal 11"), std::string::npos) << crash.errors;
    EXPECT_NE(crash.errors.find("a_function_that_crashes"), std::string::npos) << crash.errors;
}

} // namespace
