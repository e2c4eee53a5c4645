#include "game/diagnostics.h"

#include "game/files.h"
#include "game/profile/store.h"

#include <algorithm>
#include <cstdio>

namespace game::diagnostics {
namespace {

std::int64_t unix_milliseconds() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

base::IoResult<> append(const fs::path& path, std::string_view line) {
    const auto file = TRY(base::Descriptor::open(path, O_WRONLY | O_APPEND | O_CREAT));
    return file.write_all(line);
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
