#include "game/install/manager.h"

#include "game/files.h"

#include <sys/file.h>

namespace game::install {

Result<Lock> lock(const profile::Store& store) {
    TRY(store.create_dirs());
    const auto path = TRY(files::safe_join(store.root(), "launcher.lock"));
    auto file = TRY(base::Descriptor::open(path, O_RDWR | O_CREAT));
    // flock belongs to the open file and not to the process, so the game's duplicate keeps it after the launcher quits.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return fail(ErrorKind::Busy, "Игровые файлы заняты Minecraft или другим экземпляром лаунчера.");
    // Every writer of a record in the client folder holds the lock, so a temporary file of one is what a kill left.
    files::remove_unfinished_saves(files::RecordFolder::Client, store.root());
    return file;
}

Result<void> Manager::seed_previous(const profile::Installation& previous, const fs::path& staging,
                                    const std::vector<download::Job>& jobs, const Cancel& cancel) const {
    const auto previous_dir = TRY(installation_dir(previous));
    for (const auto& job : jobs) {
        TRY(cancel.check());
        if (files::is_present(job.target))
            continue;
        const auto relative = files::path_below(staging, job.target);
        if (!relative)
            return invalid("Библиотека вне установки.");
        const auto source = TRY(files::safe_join(previous_dir, *relative));
        if (!files::is_file(source))
            continue;
        const bool intact = TRY(job.checksum.verify(source, cancel));
        if (intact)
            TRY(files::copy_atomic(source, job.target, cancel));
    }
    return {};
}

Result<std::uint64_t> Manager::clean_partial_files(const Cancel& cancel) const {
    const auto guard = TRY(lock());
    std::uint64_t removed = 0;
    for (const auto& folder : {cache_dir(), profile_dir() / "installations"}) {
        const auto paths = TRY(files::walk_files(folder, cancel));
        for (const auto& path : paths) {
            TRY(cancel.check());
            if (path.extension() != ".part")
                continue;
            const auto partial = TRY(files::metadata(path));
            TRY(files::remove_file(path));
            removed += partial.size;
        }
    }
    return removed;
}

} // namespace game::install
