#include "platform/quit_requests.h"

#include "support/wait.h"

#include <QCoreApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

using Handler = void (*)(int);

Handler handler_of(int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

/// The pipes that a process holds besides its standard streams.
std::vector<fs::path> pipes_of(pid_t pid) {
    std::vector<fs::path> pipes;
    for (const auto& entry : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (std::stoi(entry.path().filename()) > STDERR_FILENO && target.native().starts_with("pipe:"))
            pipes.push_back(target);
    }
    return pipes;
}

/// Starts a program as any library may, keeping every descriptor that is not close-on-exec, and returns the pipes
/// that it got.
std::vector<fs::path> pipes_inherited() {
    std::array<char*, 3> command{const_cast<char*>("sleep"), const_cast<char*>("60"), nullptr};
    pid_t pid = 0;
    if (const int error = ::posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, command.data(), environ))
        throw std::system_error(error, std::generic_category(), "posix_spawn");
    // It returns once the program runs, so what it holds is what came through the exec.
    auto pipes = pipes_of(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return pipes;
}

TEST(QuitRequests, NoChildThatAnotherThreadStartsMeanwhileGetsThePipe) {
    // Whatever started this test may have handed it pipes of its own.
    const auto before = pipes_inherited();

    std::atomic<bool> done = false;
    std::vector<fs::path> leaked;
    std::thread starter([&] {
        for (int child = 0; child < 300; ++child) {
            for (auto& pipe : pipes_inherited())
                if (std::ranges::find(before, pipe) == before.end())
                    leaked.push_back(std::move(pipe));
        }
        done = true;
    });
    while (!done)
        QuitRequests::watch().value().reset();
    starter.join();
    EXPECT_THAT(leaked, testing::IsEmpty());
}

TEST(QuitRequests, ReachTheEventLoopFromAnyThreadAndLeaveAnIgnoredSignalAlone) {
    int argc = 1;
    char name[] = "platform_test";
    char* argv[] = {name, nullptr};
    // As nohup starts a program.
    std::signal(SIGHUP, SIG_IGN);

    int calls = 0;
    const auto called = [&](int times) {
        return support::eventually([&] {
            QCoreApplication::processEvents();
            return calls >= times;
        });
    };
    {
        // Before the application, as the launcher makes it, which it outlives.
        const auto requests = QuitRequests::watch().value();
        EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
        // Before there is anyone to tell, and from a thread of the launcher's own.
        std::raise(SIGTERM);
        std::thread([] { ::kill(::getpid(), SIGINT); }).join();
        const QCoreApplication application(argc, argv);
        QCoreApplication::processEvents();
        requests->on_request([&] { ++calls; });
        EXPECT_TRUE(called(1));
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1) << "two signals in a row are one request";

        std::raise(SIGTERM);
        EXPECT_TRUE(called(2));
    }
    EXPECT_EQ(handler_of(SIGTERM), SIG_DFL);
    EXPECT_EQ(handler_of(SIGINT), SIG_DFL);
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
}

} // namespace
} // namespace platform
