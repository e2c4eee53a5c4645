// Linked whole into each test program. A test that crashes writes the stacks of all its threads to its standard error
// before it ends, so that a crash that a loaded machine brings on once in a thousand runs is seen where it happened,
// in the suite's own output. The sanitizers' builds report a crash themselves and keep theirs.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAVREL_SANITIZED 1
#endif
#endif

#ifndef TAVREL_SANITIZED

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::array crash_signals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

/// How long the debugger may take; a stuck one must not keep the test from ending.
constexpr const char* debugger_limit = "90";

void say(const char* text) {
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

/// Decimal digits of `number`, without the allocations that a signal handler may not make.
void write_decimal(long number, char (&digits)[24]) {
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < 23);
    for (int i = 0; i < count; ++i)
        digits[i] = reversed[count - 1 - i];
    digits[count] = '\0';
}

/// A process that crashed for want of memory or descriptors may have reached its soft limits; the debugger gets what
/// the hard ones allow.
void lift_soft_limits() {
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA, RLIMIT_NOFILE}) {
        rlimit limit{};
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(resource, &limit);
        }
    }
}

void report_crash(int signal) {
    // A second crash, in this handler or in another thread, ends the process at once.
    for (const int each : crash_signals)
        std::signal(each, SIG_DFL);

    char pid[24];
    write_decimal(::getpid(), pid);
    char number[24];
    write_decimal(signal, number);
    say("\n*** The test program crashed with signal ");
    say(number);
    say("; the stacks of its threads follow.\n");

    // Lets the debugger, a child of this process, look at it where the system allows only a parent to.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    if (const pid_t debugger = ::fork(); debugger == 0) {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        lift_soft_limits();
        const char* const arguments[] = {"timeout",
                                         "-s",
                                         "KILL",
                                         debugger_limit,
                                         "gdb",
                                         "-nx",
                                         "-batch",
                                         "-iex",
                                         "set debuginfod enabled off",
                                         "-p",
                                         pid,
                                         "-ex",
                                         "thread apply all bt 40",
                                         nullptr};
        ::execvp(arguments[0], const_cast<char* const*>(arguments));
        say("*** No stacks: gdb cannot be started.\n");
        ::_exit(127);
    } else if (debugger > 0) {
        int status = 0;
        while (::waitpid(debugger, &status, 0) < 0 && errno == EINTR) {
        }
    }
    std::raise(signal);
}

[[maybe_unused]] const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = report_crash;
    sigemptyset(&action.sa_mask);
    // On a stack of its own, so that an overflow of the main thread's stack is reported too.
    static std::array<char, 64 * 1024> alternate_stack;
    const stack_t stack{.ss_sp = alternate_stack.data(), .ss_flags = 0, .ss_size = alternate_stack.size()};
    if (::sigaltstack(&stack, nullptr) == 0)
        action.sa_flags = SA_ONSTACK;
    for (const int each : crash_signals)
        ::sigaction(each, &action, nullptr);
    return true;
}();

} // namespace

#endif
