#include "support/window/desktop.h"

#include "app/application.h"
#include "support/x_server.h"

#include <QCursor>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace support {
namespace {

class Desktop : public testing::Environment {
public:
    void start() {
        if (application_)
            return;
        server_.emplace();
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Neither the developer's desktop theme nor its scale may reach the tests.
        for (const char* name : {"QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"})
            unsetenv(name);
        setenv("LP_NUM_THREADS", "2", 0);
        application_.emplace(argc_, argv_);
        // The server's own pointer starts in the middle of the screen, where it would hover over the window.
        QCursor::setPos(0, 0);
    }

    void TearDown() override {
        application_.reset();
        server_.reset();
    }

private:
    int argc_ = 1;
    char name_[15] = "TavrelLauncher";
    char* argv_[2] = {name_, nullptr};
    std::optional<XServer> server_;
    std::optional<app::Application> application_;
};

Desktop* const desktop = static_cast<Desktop*>(testing::AddGlobalTestEnvironment(new Desktop));

} // namespace

void start_desktop() {
    desktop->start();
}

} // namespace support
