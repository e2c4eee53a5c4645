#pragma once

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>

/// The tracer that holds a road at its risky point, apart from the roads themselves.
namespace crashes {

using namespace std::chrono_literals;

/// The longest that a road may take to reach its point before a test gives up on it. A traced road waits for its
/// tracer at each system call, and on a loaded machine that takes its time.
inline constexpr std::chrono::milliseconds reaching_the_point = 3min;

/// The longest that the threads of a road may take to stop where they are, or to end, once they are asked to.
inline constexpr std::chrono::milliseconds stopping = 30s;

/// Kills a road that its tracer has waited for too long. Every thread of the road then ends, and so does any wait of
/// the tracer for one of them. One wait at a time is watched.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    /// `road` leads a process group, which is killed whole.
    explicit Deadline(pid_t road) : road_(road), watcher_([this] { watch(); }) {}

    ~Deadline() {
        {
            const std::scoped_lock lock(mutex_);
            quitting_ = true;
        }
        changed_.notify_one();
        watcher_.join();
    }

    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    /// The road is killed at `until` unless the wait has ended; `awaited` says what the tracer waits for.
    [[nodiscard]] auto watching(std::string awaited, Clock::time_point until) {
        {
            const std::scoped_lock lock(mutex_);
            awaited_ = std::move(awaited);
            until_ = until;
        }
        changed_.notify_one();
        return std::unique_ptr<Deadline, void (*)(Deadline*)>(this, [](Deadline* deadline) { deadline->disarm(); });
    }

    /// Says what the tracer waits for now, with the same bound.
    void awaiting(std::string awaited) {
        const std::scoped_lock lock(mutex_);
        awaited_ = std::move(awaited);
    }

    /// What the tracer waited for when its time was up; nothing while it has not been.
    std::optional<std::string> missed() const {
        const std::scoped_lock lock(mutex_);
        return missed_;
    }

private:
    void disarm() {
        const std::scoped_lock lock(mutex_);
        until_.reset();
    }

    void watch() {
        std::unique_lock lock(mutex_);
        while (!quitting_) {
            if (!until_) {
                changed_.wait(lock);
                continue;
            }
            const auto until = *until_;
            changed_.wait_until(lock, until);
            if (until_ == until && Clock::now() >= until) {
                missed_ = awaited_;
                until_.reset();
                ::kill(-road_, SIGKILL);
            }
        }
    }

    const pid_t road_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> until_;
    std::string awaited_;
    std::optional<std::string> missed_;
    bool quitting_ = false;
    std::thread watcher_;
};

/// The threads of a road, traced from its start and from one system call to the next until one of them has brought
/// about what `reached` looks for. Then every thread is held where it is, before its next system call, as a debugger
/// would hold it, so that no load on the machine can let the road run past the point. The processes that the road
/// starts run untraced. The tracer takes every stop of the road, so that a wait for its end never sees one; the road
/// goes on untraced once this lets it go. No wait of the tracer lasts beyond its bound: a road that is not held in
/// time is killed, and `missed` says what was waited for.
class Held {
public:
    /// `point` names what `reached` looks for; the road has `patience` from its start to reach it.
    Held(std::string point, std::function<bool()> reached, std::chrono::milliseconds patience = reaching_the_point)
        : point_(std::move(point)), reached_(std::move(reached)), patience_(patience) {}
    ~Held() { let_go(); }

    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    /// Traces a road that leads its process group and has stopped itself before its first request, and lets it go
    /// on. Throws when it cannot be traced.
    void take(pid_t road) {
        deadline_.emplace(road);
        until_held_ = Deadline::Clock::now() + patience_;
        {
            const auto watched =
                deadline_->watching("the road to stop at its start", Deadline::Clock::now() + stopping);
            siginfo_t info{};
            if (::waitid(P_PID, road, &info, WEXITED | WSTOPPED | WNOWAIT) != 0 || info.si_code != CLD_STOPPED)
                throw std::runtime_error("the road did not stop at its start");
        }
        ::waitpid(road, nullptr, WUNTRACED);
        road_ = road;
        for (const auto& task : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", road))) {
            const pid_t thread = std::stoi(task.path().filename());
            if (::ptrace(PTRACE_SEIZE, thread, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE) != 0)
                throw std::runtime_error(fmt::format("cannot trace the road: {}", std::strerror(errno)));
            threads_.insert(thread);
            started_.insert(thread);
        }
        // Each thread stops once more for its tracer, which lets it go on from there.
        ::kill(road, SIGCONT);
        if (reached_())
            held_ = hold({});
    }

    /// Follows the road until it is held, or ends, or has taken too long; true when it is held.
    bool reached() {
        if (held_ || ended_ || road_ <= 0)
            return held_;
        std::optional<pid_t> there;
        {
            const auto watched = deadline_->watching("the road to reach " + point_, until_held_);
            while (!there && !ended_) {
                const auto stop = next_event();
                if (!stop)
                    continue;
                if (changes_names(*stop) && reached_())
                    there = stop->thread;
                else
                    resume(*stop);
            }
        }
        if (there)
            held_ = hold({*there});
        return held_;
    }

    /// What the tracer waited for when it gave up and killed the road; nothing while it has not.
    std::optional<std::string> missed() const { return deadline_ ? deadline_->missed() : std::nullopt; }

    /// How many threads of the road ended before the tracer had the news of their start, and how many as it stopped
    /// the road's threads to hold them.
    int ends_before_their_start() const { return ends_before_their_start_; }
    int ends_while_holding() const { return ends_while_holding_; }

    /// Lets the road go on untraced, each thread from where it was held. Of a road that was killed meanwhile, what
    /// remains of its threads is cleared away, so that a wait for its end sees it.
    void let_go() {
        if (road_ <= 0 || ended_)
            return;
        if (!holding_)
            hold({});
        const auto watched =
            deadline_->watching(fmt::format("threads {} of the road to be let go or to end", fmt::join(threads_, ", ")),
                                Deadline::Clock::now() + stopping);
        for (const pid_t thread : threads_)
            if (::ptrace(PTRACE_DETACH, thread, nullptr, signals_[thread]) != 0 && thread != road_)
                ::waitpid(thread, nullptr, __WALL);
        threads_.clear();
        road_ = -1;
    }

private:
    struct Stop {
        pid_t thread;
        int status;
    };

    /// Waits for the next stop or end of any thread of the road, and takes it. A thread that ends is cleared away,
    /// and nothing is returned for it, so that the caller looks again at what is left to wait for. When the road
    /// itself has ended, its status is left for its own wait.
    std::optional<Stop> next_event() {
        siginfo_t info{};
        if (::waitid(P_PGID, road_, &info, WEXITED | WSTOPPED | WNOWAIT | __WALL) != 0 ||
            (info.si_code != CLD_TRAPPED && info.si_pid == road_)) {
            ended_ = true;
            threads_.clear();
            return std::nullopt;
        }
        int status = 0;
        ::waitpid(info.si_pid, &status, __WALL);
        if (info.si_code != CLD_TRAPPED) {
            threads_.erase(info.si_pid);
            ends_while_holding_ += holding_ ? 1 : 0;
            // Its first stop and its end may both come before the news of its start, which must not count it again.
            if (!started_.erase(info.si_pid)) {
                ended_unannounced_.insert(info.si_pid);
                ++ends_before_their_start_;
            }
            return std::nullopt;
        }
        // The first stop of a thread that the road has just started may come before the news of its start.
        threads_.insert(info.si_pid);
        return Stop{info.si_pid, status};
    }

    /// Whether the thread has just come out of a system call that may have made, moved or changed a name. Those that
    /// a road makes most often, and that change no name, are let pass unexamined.
    bool changes_names(const Stop& stop) {
        static const std::set<std::uint64_t> harmless{
            SYS_read,     SYS_write,  SYS_pread64,   SYS_pwrite64,   SYS_readv,       SYS_writev,
            SYS_recvfrom, SYS_sendto, SYS_recvmsg,   SYS_sendmsg,    SYS_futex,       SYS_ppoll,
            SYS_close,    SYS_lseek,  SYS_fstat,     SYS_mmap,       SYS_munmap,      SYS_mprotect,
            SYS_madvise,  SYS_brk,    SYS_getrandom, SYS_getdents64, SYS_epoll_pwait,
        };
        __ptrace_syscall_info call{};
        if (WSTOPSIG(stop.status) != (SIGTRAP | 0x80) ||
            ::ptrace(PTRACE_GET_SYSCALL_INFO, stop.thread, sizeof call, &call) <= 0)
            return false;
        if (call.op == PTRACE_SYSCALL_INFO_ENTRY)
            calls_[stop.thread] = call.entry.nr;
        if (call.op != PTRACE_SYSCALL_INFO_EXIT || call.exit.is_error)
            return false;
        // A thread taken inside a call has no entry on record.
        const auto entered = calls_.find(stop.thread);
        return entered == calls_.end() || !harmless.contains(entered->second);
    }

    /// Counts a thread that the stopped one has just started, unless it has ended already.
    void note_start(const Stop& stop) {
        if (stop.status >> 16 != PTRACE_EVENT_CLONE)
            return;
        unsigned long news = 0;
        ::ptrace(PTRACE_GETEVENTMSG, stop.thread, nullptr, &news);
        const auto thread = static_cast<pid_t>(news);
        if (ended_unannounced_.erase(thread))
            return;
        started_.insert(thread);
        threads_.insert(thread);
    }

    /// Lets a thread go on from a stop, with the signal that the stop was for.
    void resume(const Stop& stop) {
        note_start(stop);
        ::ptrace(PTRACE_SYSCALL, stop.thread, nullptr, signal_of(stop));
    }

    /// Stops every thread of the road but those that are stopped already, and takes each stop; false when the road
    /// has ended instead.
    bool hold(std::set<pid_t> stopped) {
        holding_ = true;
        const auto running = [&] {
            std::set<pid_t> left;
            std::ranges::set_difference(threads_, stopped, std::inserter(left, left.end()));
            return left;
        };
        const auto waiting_for = [](const std::set<pid_t>& threads) {
            return fmt::format("threads {} of the road to stop", fmt::join(threads, ", "));
        };
        for (const pid_t thread : running())
            ::ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr);
        const auto watched = deadline_->watching(waiting_for(running()), Deadline::Clock::now() + stopping);
        // The threads that are waited for change as they stop, end or start others; a road killed for its time names
        // those that it did not stop.
        for (auto left = running(); !ended_ && !left.empty(); left = running()) {
            deadline_->awaiting(waiting_for(left));
            const auto stop = next_event();
            if (!stop)
                continue;
            note_start(*stop);
            signals_[stop->thread] = signal_of(*stop);
            stopped.insert(stop->thread);
        }
        return !ended_;
    }

    /// The signal that a stop was for, which the thread gets when it goes on; none for a stop of the tracer's own.
    static int signal_of(const Stop& stop) {
        if (stop.status >> 16 != 0 || WSTOPSIG(stop.status) == (SIGTRAP | 0x80))
            return 0;
        return WSTOPSIG(stop.status);
    }

    std::string point_;
    std::function<bool()> reached_;
    std::chrono::milliseconds patience_;
    std::optional<Deadline> deadline_;
    Deadline::Clock::time_point until_held_;
    pid_t road_ = -1;
    std::set<pid_t> threads_;
    /// The threads whose start the tracer knows of and that have not ended, and those that ended before it knew.
    std::set<pid_t> started_;
    std::set<pid_t> ended_unannounced_;
    int ends_before_their_start_ = 0;
    int ends_while_holding_ = 0;
    /// The system call that each thread went into last, and the signal that each held thread is to get.
    std::map<pid_t, std::uint64_t> calls_;
    std::map<pid_t, int> signals_;
    bool holding_ = false;
    bool held_ = false;
    bool ended_ = false;
};

} // namespace crashes
