#include "game/profile/inventory.h"

#include "game/files.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

namespace game::profile {

namespace {

/// Runs `work(index)` for every index below `count` on all cores. The calling thread takes the outcomes in order: it
/// calls `done(index)` after each success and stops everything at the first failure.
Result<void> in_parallel(std::size_t count, const Cancel& cancel, const std::function<Result<void>(std::size_t)>& work,
                         const std::function<void(std::size_t)>& done) {
    std::vector<std::promise<Result<void>>> promises(count);
    std::vector<std::future<Result<void>>> outcomes;
    outcomes.reserve(count);
    for (auto& promise : promises)
        outcomes.push_back(promise.get_future());

    std::atomic<std::size_t> next = 0;
    const auto take_work = [&] {
        for (auto index = next++; index < count; index = next++)
            promises[index].set_value(work(index));
    };
    std::vector<std::jthread> workers(std::min<std::size_t>(count, std::max(1U, std::thread::hardware_concurrency())));
    for (auto& worker : workers)
        worker = std::jthread(take_work);

    for (std::size_t index = 0; index < count; ++index) {
        if (auto outcome = cancel.cancelled() ? cancel.check() : outcomes[index].get(); !outcome) {
            next = count;
            return outcome;
        }
        done(index);
    }
    return {};
}

bool is_transient(std::string_view path) {
    return path.ends_with(".log") || path.ends_with(".tmp") || path.ends_with(".part") ||
           path == "launcher_profiles.json";
}

Result<void> verify(const fs::path& base, const ManagedFile& file, const Cancel& cancel) {
    const auto path = TRY(files::safe_join(base, file.path));
    if (const auto found = files::metadata(path); found && found->is_file() && found->size == file.size) {
        const auto sha256 = TRY(files::sha256(path, cancel));
        if (sha256 == file.sha256)
            return {};
    }
    return fail(ErrorKind::Integrity, "Требуется восстановление файла: {}", file.path);
}

} // namespace

Result<std::vector<ManagedFile>> inventory(const fs::path& folder, const Cancel& cancel) {
    const auto paths = TRY(files::walk_files(folder, cancel));
    std::vector<std::string> kept;
    for (const auto& path : paths) {
        auto relative = files::path_below(folder, path);
        if (!relative)
            return invalid("Путь вне установки.");
        if (!is_transient(*relative))
            kept.push_back(std::move(*relative));
    }
    return describe(folder, kept, cancel);
}

Result<std::vector<ManagedFile>> describe(const fs::path& base, std::span<const std::string> paths,
                                          const Cancel& cancel) {
    std::vector<ManagedFile> described(paths.size());
    const auto describe_one = [&](std::size_t index) -> Result<void> {
        const auto path = base / paths[index];
        const auto found = TRY(files::metadata(path));
        auto sha256 = TRY(files::sha256(path, cancel));
        described[index] = {.path = paths[index], .size = found.size, .sha256 = std::move(sha256)};
        return {};
    };
    TRY(in_parallel(paths.size(), cancel, describe_one, [](std::size_t) {}));
    return described;
}

Result<void> verify_inventory(const fs::path& base, std::span<const ManagedFile> files, const Cancel& cancel,
                              const VerifiedFile& on_verified) {
    return in_parallel(
        files.size(), cancel, [&](std::size_t index) { return verify(base, files[index], cancel); },
        [&](std::size_t index) {
            if (on_verified)
                on_verified(files[index]);
        });
}

} // namespace game::profile
