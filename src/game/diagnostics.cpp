#include "game/diagnostics.h"

#include "game/files.h"
#include "game/profile/store.h"

#include <algorithm>
#include <array>
#include <cstdio>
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

/// Takes the log's lock, or fails with the reason of the last try once `lock_patience` is over. A file system without
/// locks is no reason to lose the records: they are then appended without it.
base::IoResult<> lock(const base::Descriptor& file) {
    constexpr std::array without_locks{ENOLCK, ENOTSUP, EOPNOTSUPP};
    const auto deadline = std::chrono::steady_clock::now() + lock_patience;
    while (base::uninterrupted([&] { return ::flock(file.get(), LOCK_EX | LOCK_NB); }) != 0) {
        if (std::ranges::find(without_locks, errno) != without_locks.end())
            return {};
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            return base::last_error();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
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
    if (const auto written = append(folder / "launcher-diagnostics.jsonl", line); !written)
        std::fputs(fmt::format("Launcher diagnostics unavailable: {}; {}", written.error().message(), line).c_str(),
                   stderr);
}

} // namespace game::diagnostics
