#include "platform/child.h"

#include "base/condition.h"
#include "base/stop.h"
#include "base/try.h"
#include "platform/spawn.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using base::Descriptor;
using base::IoResult;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

/// How soon the end of a child is noticed.
constexpr milliseconds poll_interval(10);

/// The spawn functions return their error number.
IoResult<> checked(int error) {
    if (error != 0)
        return std::unexpected(std::error_code(error, std::generic_category()));
    return {};
}

/// A null-ended array of pointers into `texts`.
IoResult<std::vector<char*>> c_strings(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        if (text.contains('\0'))
            return std::unexpected(std::make_error_code(std::errc::invalid_argument));
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

/// Everything that posix_spawn is told besides the command line.
class Spawner {
public:
    Spawner() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
    }
    ~Spawner() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    Spawner(const Spawner&) = delete;
    Spawner& operator=(const Spawner&) = delete;

    /// Returns this side's end when the stream is a pipe.
    IoResult<Descriptor> connect(int stream, const Stdio& stdio) {
        switch (stdio.kind) {
        case Stdio::Kind::Inherit:
            break;
        case Stdio::Kind::Null:
            TRY(checked(posix_spawn_file_actions_addopen(&actions_, stream, "/dev/null", O_RDWR, 0)));
            break;
        case Stdio::Kind::Descriptor:
            TRY(checked(posix_spawn_file_actions_adddup2(&actions_, stdio.descriptor, stream)));
            break;
        case Stdio::Kind::Pipe:
            return connect_pipe(stream);
        }
        return Descriptor();
    }

    IoResult<pid_t> start(const Command& command) {
        TRY(checked(spawn::keep_only(actions_, command.inherited)));
        if (!command.working_folder.empty())
            TRY(checked(posix_spawn_file_actions_addchdir_np(&actions_, command.working_folder.c_str())));
        TRY(set_attributes(command));

        std::vector<std::string> words{command.program.string()};
        words.insert(words.end(), command.arguments.begin(), command.arguments.end());
        std::vector<std::string> variables;
        for (const auto& [name, value] : command.environment ? *command.environment : current_environment())
            variables.push_back(std::string(name).append("=").append(value));
        const auto argv = TRY(c_strings(words));
        const auto envp = TRY(c_strings(variables));

        pid_t pid = -1;
        TRY(checked(posix_spawnp(&pid, argv.front(), &actions_, &attributes_, argv.data(), envp.data())));
        return pid;
    }

private:
    IoResult<Descriptor> connect_pipe(int stream) {
        std::array<int, 2> ends{};
        if (::pipe(ends.data()) != 0)
            return base::last_error();
        for (const int end : ends)
            ::fcntl(end, F_SETFD, FD_CLOEXEC);
        const bool child_reads = stream == STDIN_FILENO;
        Descriptor ours(ends[child_reads ? 1 : 0]);
        const Descriptor& theirs = child_ends_.emplace_back(ends[child_reads ? 0 : 1]);
        TRY(checked(posix_spawn_file_actions_adddup2(&actions_, theirs.get(), stream)));
        return ours;
    }

    IoResult<> set_attributes(const Command& command) {
        sigset_t signals;
        sigemptyset(&signals);
        TRY(checked(posix_spawnattr_setsigmask(&attributes_, &signals)));
        sigfillset(&signals);
        TRY(checked(posix_spawnattr_setsigdefault(&attributes_, &signals)));
        const int flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | spawn::extra_flags |
                          (command.own_process_group ? POSIX_SPAWN_SETPGROUP : 0);
        return checked(posix_spawnattr_setflags(&attributes_, static_cast<short>(flags)));
    }

    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    std::vector<Descriptor> child_ends_;
};

/// Takes what `pipe` has ready, and closes it at its end.
IoResult<> collect(Descriptor& pipe, std::string& kept) {
    constexpr std::size_t most_kept = 1024 * 1024;
    std::array<char, 16384> buffer{};
    const std::string_view bytes = TRY(pipe.read(buffer));
    if (bytes.empty())
        pipe.close();
    kept += bytes.substr(0, most_kept - kept.size());
    return {};
}

/// False when neither stream had anything within `patience`.
IoResult<bool> collect_output(Child& child, Output& result, milliseconds patience) {
    std::array<pollfd, 2> pipes{{{child.output().get(), POLLIN, 0}, {child.errors().get(), POLLIN, 0}}};
    const int ready =
        base::uninterrupted([&] { return ::poll(pipes.data(), pipes.size(), static_cast<int>(patience.count())); });
    if (ready < 0)
        return base::last_error();
    if (pipes[0].revents != 0)
        TRY(collect(child.output(), result.output));
    if (pipes[1].revents != 0)
        TRY(collect(child.errors(), result.errors));
    return ready > 0;
}

} // namespace

Environment current_environment() {
    Environment variables;
    for (char** entry = spawn::environment(); entry && *entry; ++entry) {
        const std::string_view text = *entry;
        if (const auto equals = text.find('='); equals != std::string_view::npos)
            variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return variables;
}

std::string ExitStatus::text() const {
    return code ? "exit status: " + std::to_string(*code) : "signal: " + std::to_string(signal.value_or(0));
}

IoResult<Child> Child::spawn(const Command& command) {
    Child child;
    Spawner spawner;
    child.input() = TRY(spawner.connect(STDIN_FILENO, command.input));
    child.output() = TRY(spawner.connect(STDOUT_FILENO, command.output));
    child.errors() = TRY(spawner.connect(STDERR_FILENO, command.errors));
    child.pid_ = TRY(spawner.start(command));
    child.own_process_group_ = command.own_process_group;
    child.kill_on_destruction_ = command.kill_on_destruction;
    return child;
}

Child::Child(Child&& other) noexcept {
    *this = std::move(other);
}

// The process that this object had goes to `other`, whose destructor deals with it.
Child& Child::operator=(Child&& other) noexcept {
    std::swap(pid_, other.pid_);
    std::swap(own_process_group_, other.own_process_group_);
    std::swap(kill_on_destruction_, other.kill_on_destruction_);
    std::swap(status_, other.status_);
    std::swap(pipes_, other.pipes_);
    return *this;
}

Child::~Child() {
    if (kill_on_destruction_)
        kill();
    (void)reap(kill_on_destruction_ ? 0 : WNOHANG);
}

IoResult<std::optional<ExitStatus>> Child::reap(int options) {
    if (status_)
        return status_;
    if (pid_ < 0)
        return std::unexpected(std::make_error_code(std::errc::no_child_process));
    int status = 0;
    const pid_t ended = base::uninterrupted([&] { return ::waitpid(pid_, &status, options); });
    if (ended < 0)
        return base::last_error();
    if (ended > 0)
        status_ = WIFEXITED(status) ? ExitStatus{.code = WEXITSTATUS(status)} : ExitStatus{.signal = WTERMSIG(status)};
    return status_;
}

IoResult<std::optional<ExitStatus>> Child::try_wait() {
    return reap(WNOHANG);
}

IoResult<std::optional<ExitStatus>> Child::wait_for(milliseconds limit, const base::StopToken& stop) {
    const auto deadline = Clock::now() + limit;
    std::mutex mutex;
    std::unique_lock lock(mutex);
    base::ConditionVariable pause;
    while (true) {
        const auto status = TRY(try_wait());
        if (status || stop.stop_requested() || Clock::now() >= deadline)
            return status;
        pause.wait_until(lock, stop, std::min(deadline, Clock::now() + poll_interval), [] { return false; });
    }
}

IoResult<ExitStatus> Child::wait() {
    const auto status = TRY(reap(0));
    return *status;
}

void Child::kill(int signal) {
    if (pid_ > 0 && !status_)
        ::kill(own_process_group_ ? -pid_ : pid_, signal);
}

IoResult<Output> run(Command command, milliseconds limit, const base::StopToken& stop) {
    command.input = Stdio::null();
    command.output = command.errors = Stdio::pipe();
    command.kill_on_destruction = true;
    Child child = TRY(Child::spawn(command));

    Output result;
    const auto deadline = Clock::now() + limit;
    while (!stop.stop_requested()) {
        // The end of the child counts, not that of its pipes, which a grandchild may hold open.
        const auto status = TRY(child.try_wait());
        const bool more = TRY(collect_output(child, result, status ? milliseconds(0) : poll_interval));
        if (status && !more) {
            result.status = *status;
            return result;
        }
        if (Clock::now() >= deadline)
            return std::unexpected(std::make_error_code(std::errc::timed_out));
    }
    return std::unexpected(std::make_error_code(std::errc::operation_canceled));
}

} // namespace platform
