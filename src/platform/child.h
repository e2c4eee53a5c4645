#pragma once

#include "base/descriptor.h"
#include "base/stop.h"

#include <array>
#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

using Environment = std::map<std::string, std::string>;

/// The variables of this process.
Environment current_environment();

/// Where one standard stream of a child leads.
struct Stdio {
    enum class Kind { Inherit, Null, Pipe, Descriptor };
    Kind kind = Kind::Inherit;
    int descriptor = -1;

    static Stdio null() { return {Kind::Null}; }
    /// The other end is `Child::input`, `output` or `errors`.
    static Stdio pipe() { return {Kind::Pipe}; }
    /// `file` has to stay open only until the child is started.
    static Stdio to(const base::Descriptor& file) { return {Kind::Descriptor, file.get()}; }
};

struct Command {
    /// A name without a slash is looked up in this process's PATH.
    std::filesystem::path program;
    std::vector<std::string> arguments;
    /// The child's whole environment; this process's when absent.
    std::optional<Environment> environment;
    /// This process's when empty.
    std::filesystem::path working_folder;
    Stdio input;
    Stdio output;
    Stdio errors;
    /// Descriptors that stay open in the child, under the same numbers. It gets no others.
    std::vector<int> inherited;
    /// The child leads a new process group, and `Child::kill` signals all of it.
    bool own_process_group = false;
    /// Without this the child outlives its `Child`, and the launcher.
    bool kill_on_destruction = false;
};

/// How a process ended: exactly one of the two is present.
struct ExitStatus {
    std::optional<int> code;
    std::optional<int> signal;

    bool success() const { return code == 0; }
    /// "exit status: 1" or "signal: 9".
    std::string text() const;
};

/// A started process. It begins with default signal handling and no blocked signals.
class Child {
public:
    static base::IoResult<Child> spawn(const Command& command);

    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    ~Child();

    pid_t pid() const { return pid_; }

    /// This side's ends of the streams that were given as `Stdio::pipe()`.
    base::Descriptor& input() { return pipes_[0]; }
    base::Descriptor& output() { return pipes_[1]; }
    base::Descriptor& errors() { return pipes_[2]; }

    /// Nothing while the child runs. The waits may be repeated and then give the same status.
    base::IoResult<std::optional<ExitStatus>> try_wait();
    /// Nothing when the time is up or `stop` is requested first.
    base::IoResult<std::optional<ExitStatus>> wait_for(std::chrono::milliseconds limit,
                                                       const base::StopToken& stop = {});
    base::IoResult<ExitStatus> wait();

    /// Does nothing once a wait has seen the child end.
    void kill(int signal = SIGKILL);

private:
    Child() = default;
    base::IoResult<std::optional<ExitStatus>> reap(int options);

    pid_t pid_ = -1;
    bool own_process_group_ = false;
    bool kill_on_destruction_ = false;
    std::optional<ExitStatus> status_;
    std::array<base::Descriptor, 3> pipes_;
};

/// What a short-lived process wrote, and how it ended.
struct Output {
    ExitStatus status;
    std::string output;
    std::string errors;
};

/// Runs `command` to its end without input and keeps the first MiB of each output stream. When the time is up or
/// `stop` is requested the child is killed, and the error is `std::errc::timed_out` or `operation_canceled`.
base::IoResult<Output> run(Command command, std::chrono::milliseconds limit, const base::StopToken& stop = {});

} // namespace platform
