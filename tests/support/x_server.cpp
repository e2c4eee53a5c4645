#include "support/x_server.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

namespace {

/// The server picks a free display and writes its number when it is ready. It also ends if the test crashes.
[[noreturn]] void become_server(int report) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(report, STDOUT_FILENO);
    dup2(open("/dev/null", O_WRONLY | O_CLOEXEC), STDERR_FILENO);
    execlp("Xvfb", "Xvfb", "-displayfd", "1", "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-noreset", nullptr);
    _exit(EXIT_FAILURE);
}

} // namespace

XServer::XServer() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    pid_ = fork();
    if (pid_ == 0)
        become_server(ends[1]);
    close(ends[1]);
    std::string display = ":";
    for (char digit = 0; read(ends[0], &digit, 1) == 1 && digit != '\n';)
        display += digit;
    close(ends[0]);
    if (display == ":")
        throw std::runtime_error("Xvfb did not start");
    setenv("DISPLAY", display.c_str(), 1);
}

XServer::~XServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

} // namespace support
