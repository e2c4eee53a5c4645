#include "ui/core/poster.h"

#include "support/wait.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ui {
namespace {

/// A receiver that lets go of its posters as it is destroyed, as a view model does.
class Receiver : public QObject {
public:
    ~Receiver() override { post.disconnect(); }
    Poster post{*this};
};

class PosterTest : public testing::Test {
protected:
    PosterTest() {
        static int argc = 1;
        static char* argv[] = {const_cast<char*>("ui_core_test"), nullptr};
        [[maybe_unused]] static const auto* const application = new QCoreApplication(argc, argv);
    }

    /// Runs the event loop until `condition` holds.
    static bool loop_until(auto condition) {
        return support::eventually([&] {
            QCoreApplication::processEvents();
            return condition();
        });
    }
};

// A worker hands over what it built before posting, with no lock of its own, and is joined only at the end: the
// poster alone orders each closure after its posting, and the race checks must see that order too.
TEST_F(PosterTest, ClosuresFromAWorkerRunOnTheReceiversThreadInTheirOrder) {
    Receiver receiver;
    std::vector<std::string> received;
    bool all_on_receivers_thread = true;
    constexpr int count = 200;
    std::thread worker([&, post = receiver.post] {
        for (int i = 0; i < count; ++i) {
            auto text = std::make_shared<std::string>(std::to_string(i));
            post([&, text = std::move(text)] {
                all_on_receivers_thread &= receiver.thread() == QThread::currentThread();
                received.push_back(*text);
            });
        }
    });
    const bool all_received = loop_until([&] { return received.size() == count; });
    worker.join();
    ASSERT_TRUE(all_received);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(received[i], std::to_string(i));
    EXPECT_TRUE(all_on_receivers_thread);
}

TEST_F(PosterTest, ClosuresForAReceiverThatIsGoneAreDropped) {
    auto going = std::make_unique<Receiver>();
    const Receiver staying;
    const Poster kept = going->post;
    bool ran_for_going = false;
    bool done = false;
    // The receiver goes before the closure that was posted after its end was, whether that one was still queued then
    // or came later; what a queued one holds is freed on the receiver's thread.
    std::thread worker([&, post = going->post] {
        staying.post([&] { going.reset(); });
        post([&, held = std::make_shared<std::string>("held")] { ran_for_going = true; });
        staying.post([&] { done = true; });
    });
    const bool finished = loop_until([&] { return done; });
    worker.join();
    ASSERT_TRUE(finished);

    kept([&] { ran_for_going = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran_for_going);
}

} // namespace
} // namespace ui
