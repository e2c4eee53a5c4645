#include "platform/quit_requests.h"

#include "support/wait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <unistd.h>

namespace platform {
namespace {

using Handler = void (*)(int);

Handler handler_of(int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

TEST(QuitRequests, ReachTheEventLoopFromAnyThreadAndLeaveAnIgnoredSignalAlone) {
    int argc = 1;
    char name[] = "platform_test";
    char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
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
        const auto requests = QuitRequests::watch().value();
        EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
        // Before there is anyone to tell, and from a thread of the launcher's own.
        std::raise(SIGTERM);
        std::thread([] { ::kill(::getpid(), SIGINT); }).join();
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
