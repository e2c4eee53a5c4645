#include "game/diagnostics.h"

#include "game/files.h"
#include "game/profile/store.h"

#include <algorithm>
#include <cstdio>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace game::diagnostics {
namespace {

std::int64_t unix_milliseconds() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

/// A line that does not fit on the disk is taken back whole: a part of it would run into the next record.
base::IoResult<> append(const fs::path& path, std::string_view line) {
    const auto file = TRY(base::Descriptor::open(path, O_WRONLY | O_APPEND | O_CREAT));
    // Every launcher on this game folder appends here, each thread with a descriptor of its own. The lock makes the
    // look at the end, the write and its undoing one step, so the undoing takes back no record of another. Nothing
    // else takes this lock, and it goes with the descriptor, which no child inherits.
    if (base::uninterrupted([&] { return ::flock(file.get(), LOCK_EX); }) != 0)
        return base::last_error();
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
