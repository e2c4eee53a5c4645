#include "sandbox/http.h"
#include "sandbox/sandbox.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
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

/// Leaves the process as one that has run out of memory and descriptors, under soft limits that allow it no more than
/// it holds, and room for the thread that crashes.
void exhaust_the_process() {
    std::size_t pages = 0;
    std::size_t data_pages = 0;
    std::size_t skipped = 0;
    std::ifstream("/proc/self/statm") >> pages >> skipped >> skipped >> skipped >> skipped >> data_pages;
    const auto page = static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    const auto lower = [](int resource, rlim_t soft) {
        rlimit limit{};
        ::getrlimit(resource, &limit);
        limit.rlim_cur = std::min(soft, limit.rlim_max);
        if (::setrlimit(resource, &limit) != 0)
            ::_exit(3);
    };
    constexpr rlim_t room = 16U << 20U;
    lower(RLIMIT_AS, pages * page + room);
    lower(RLIMIT_DATA, data_pages * page + room);
    lower(RLIMIT_NOFILE, static_cast<rlim_t>(::fcntl(STDERR_FILENO, F_DUPFD, 0)));
}

/// Crashes in answering a request, on a thread of the sandbox's server, which keeps its state in `state`: a crashed
/// process removes nothing.
void crash_in_the_sandbox(const std::filesystem::path& state) {
    sandbox::Sandbox box(state);
    box.route("GET", "http://127.0.0.1/crash", [](const sandbox::Request&) -> sandbox::Response {
        a_function_that_crashes();
        return {};
    });
    const std::string port = box.proxy_url().substr(box.proxy_url().rfind(':') + 1);
    sockaddr_in address{.sin_family = AF_INET,
                        .sin_port = htons(static_cast<std::uint16_t>(std::stoi(port))),
                        .sin_addr = {htonl(INADDR_LOOPBACK)}};
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        ::_exit(4);
    const std::string_view request = "GET /crash HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    (void)::write(socket, request.data(), request.size());
    char answer = 0;
    (void)::read(socket, &answer, 1);
    ::_exit(5);
}

Crash crash_a_child(const std::function<void()>& before = [] {}) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0)
        throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDERR_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        before();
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

TEST(CrashReport, ACrashOnAThreadOfTheSandboxShowsTheStacksToo) {
    const support::TempDir state;
    const Crash crash = crash_a_child([&] { crash_in_the_sandbox(state.path()); });
    EXPECT_TRUE(WIFSIGNALED(crash.status) && WTERMSIG(crash.status) == SIGSEGV) << crash.status;
    EXPECT_NE(crash.errors.find("a_function_that_crashes"), std::string::npos) << crash.errors;
}

TEST(CrashReport, ACrashShowsTheStacksOfTheProgramAndEndsItWithItsSignal) {
    // A crash may come from what the process ran out of; the debugger does not inherit that.
    for (const bool exhausted : {false, true}) {
        const Crash crash = exhausted ? crash_a_child(exhaust_the_process) : crash_a_child();
        EXPECT_TRUE(WIFSIGNALED(crash.status) && WTERMSIG(crash.status) == SIGSEGV) << crash.status;
        EXPECT_NE(crash.errors.find("crashed with signal 11"), std::string::npos) << crash.errors;
        EXPECT_NE(crash.errors.find("a_function_that_crashes"), std::string::npos)
            << (exhausted ? "out of memory and descriptors:\n" : "") << crash.errors;
    }
}

} // namespace
