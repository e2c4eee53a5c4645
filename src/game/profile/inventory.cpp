#include "game/profile/inventory.h"

#include "game/files.h"
#include "game/parallel.h"

namespace game::profile {

namespace {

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
    TRY(in_parallel(paths.size(), cancel, describe_one));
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
