#include "game/diagnostics.h"

#include "game/files.h"
#include "game/profile/store.h"
#include "platform/file_names.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace game::diagnostics {
namespace {

std::int64_t unix_milliseconds() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

/// The longest that a record waits for another writer of the log: it is written on the thread of the work it
/// describes, which must not stand still behind a stuck process.
constexpr auto lock_patience = std::chrono::seconds(2);

base::IoResult<> outcome(int error) {
    if (error == 0)
        return {};
    return std::unexpected(std::error_code(error, std::generic_category()));
}

/// One try for the log's lock: 0 once it is held, or why not. A file system without locks is no reason to lose the
/// records, which are then appended without it.
int try_lock(const base::Descriptor& file, int how) {
    constexpr std::array without_locks{ENOLCK, ENOTSUP, EOPNOTSUPP};
    if (base::uninterrupted([&] { return ::flock(file.get(), LOCK_EX | how); }) == 0)
        return 0;
    return std::ranges::find(without_locks, errno) == without_locks.end() ? errno : 0;
}

/// Shared with the thread that waits for the lock, which nothing interrupts and which may outlive the record.
struct LockWait {
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<int> error;
    bool given_up = false;
};

/// Waits that records gave up on and that still go on, changed under their `LockWait::mutex`. While there is one the
/// log is stuck, and a record does not wait for it again: that would leave a thread and a descriptor for each record.
std::atomic<int> stuck_waits = 0;

/// Runs `work` on a thread that nothing joins; false, with `work` destroyed, when the system gives no thread.
template <class Work>
bool start_detached(Work work) {
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

/// Takes the log's lock within `lock_patience`. The wait blocks, so that it gets the lock as soon as the holder lets
/// go, where one that tried now and then could miss its turn behind busy writers again and again. It blocks on a
/// duplicate of the descriptor, whose lock is the same; should the record give up, the duplicate lets go of the lock
/// as soon as it gets it.
base::IoResult<> lock(const base::Descriptor& file) {
    if (const int error = try_lock(file, LOCK_NB); error != EWOULDBLOCK || stuck_waits > 0)
        return outcome(error);

    base::Descriptor copy(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
    if (!copy)
        return base::last_error();
    const auto shared = std::make_shared<LockWait>();
    const bool waiting = start_detached([shared, copy = std::move(copy)] {
        const int error = try_lock(copy, 0);
        const std::scoped_lock guard(shared->mutex);
        shared->error = error;
        if (shared->given_up)
            --stuck_waits;
        shared->finished.notify_one();
    });
    // A process at its limit of threads has none for the wait, which then never begins: the record has waited too
    // long at once, and the duplicate has gone with the work that was not started.
    if (!waiting)
        return outcome(EWOULDBLOCK);

    std::unique_lock guard(shared->mutex);
    if (!shared->finished.wait_for(guard, lock_patience, [&] { return shared->error.has_value(); })) {
        shared->given_up = true;
        ++stuck_waits;
        return outcome(EWOULDBLOCK);
    }
    return outcome(*shared->error);
}

/// A line that does not fit on the disk is taken back whole: a part of it would run into the next record.
base::IoResult<> append(const fs::path& path, std::string_view line) {
    const auto file = TRY(base::Descriptor::open(path, O_WRONLY | O_APPEND | O_CREAT));
    // Every launcher on this game folder appends here, each thread with a descriptor of its own. The lock makes the
    // look at the end, the write and its undoing one step, so the undoing takes back no record of another. Nothing
    // else takes this lock, and it goes with the descriptor, which no child inherits.
    TRY(lock(file));
    struct stat before {};
    if (::fstat(file.get(), &before) != 0)
        return base::last_error();
    const auto written = file.write_all(line);
    if (!written)
        std::ignore = ::ftruncate(file.get(), before.st_size);
    return written;
}

} // namespace

void record(const profile::Store& store, std::string_view stage, json::Value fields) {
    json::Object entry{{"profile", files::java_path(store.profile_dir())},
                       {"root", files::java_path(store.root())},
                       {"stage", stage},
                       {"time_unix_ms", unix_milliseconds()}};
    entry.set("fields", std::move(fields));
    const std::string line = json::compact(std::move(entry)) + '\n';

    const fs::path folder = files::is_folder(store.logs_dir()) ? store.logs_dir() : store.root();
    const auto written = append(folder / "launcher-diagnostics.jsonl", line);
    // Before the first install there is no game folder, and so no log to keep: nothing failed.
    if (written || (written.error() == std::errc::no_such_file_or_directory && !files::is_present(store.root())))
        return;
    const auto text =
        fmt::format("Launcher diagnostics unavailable: {}; {}", platform::error_text(written.error()), line);
    std::fputs(text.c_str(), stderr);
}

} // namespace game::diagnostics
