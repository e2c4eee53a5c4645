#include "support/window/desktop.h"

#include "app/application.h"

#include <QCursor>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace support {
namespace {

class XServer {
public:
    XServer() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe");
        pid_ = fork();
        if (pid_ == 0)
            become_server(ends[1]);
        close(ends[1]);
        for (char digit = 0; read(ends[0], &digit, 1) == 1 && digit != '\n';)
            display_ += digit;
        close(ends[0]);
        if (display_ == ":")
            throw std::runtime_error("Xvfb did not start");
    }

    ~XServer() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    const std::string& display() const { return display_; }

private:
    /// The server picks a free display and writes its number when it is ready. It also ends if the test crashes.
    [[noreturn]] static void become_server(int report) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(report, STDOUT_FILENO);
        dup2(open("/dev/null", O_WRONLY | O_CLOEXEC), STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", "1", "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-noreset",
               nullptr);
        _exit(EXIT_FAILURE);
    }

    pid_t pid_ = -1;
    std::string display_ = ":";
};

class Desktop : public testing::Environment {
public:
    void start() {
        if (application_)
            return;
        setenv("DISPLAY", server_.emplace().display().c_str(), 1);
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
