#include "game/pack/apply.h"

#include "game/files.h"
#include "game/install/pipeline.h"
#include "game/pack/transaction.h"
#include "game/pack/verify.h"

namespace game::pack {

namespace {

Result<void> begin_transaction(const profile::Store& store, const Manifest& manifest, const fs::path& source_dir) {
    const std::string transaction = TRY(files::nonce());
    return files::write_json(pending_pack_path(store), Pending{manifest, source_dir, transaction});
}

Result<void> install_client_if_needed(const install::Manager& manager, const Cancel& cancel,
                                      const download::ProgressCallback& progress) {
    const Pending pending = TRY(read_pending_pack(manager));
    const profile::GameProfile profile = TRY(manager.load());
    if (profile.pending || !profile.installation || profile.installation->neoforge != pending.manifest.neoforge)
        TRY(install::run_install(manager, pending.manifest.neoforge, cancel, progress));
    return {};
}

Result<void> cache_local_file(const PackFile& file, const fs::path& source_dir, const fs::path& entry,
                              const Cancel& cancel) {
    if (TRY(holds(entry, file, cancel)))
        return {};
    const fs::path source = TRY(files::safe_join(source_dir, *file.local));
    if (!TRY(holds(source, file, cancel)))
        return fail(ErrorKind::Integrity, "Повреждён локальный файл сборки: {}", *file.local);
    return files::copy_atomic(source, entry, cancel);
}

Result<void> fill_cache(const install::Manager& manager, const Pending& pending, const Cancel& cancel,
                        const download::ProgressCallback& progress) {
    const fs::path cache = TRY(cache_dir(manager));
    std::vector<download::Job> jobs;
    for (const PackFile& file : pending.manifest.files) {
        TRY(cancel.check());
        const fs::path entry = TRY(files::safe_join(cache, file.sha256));
        if (file.local)
            TRY(cache_local_file(file, pending.source_dir, entry, cancel));
        else if (file.url)
            jobs.push_back({*file.url, entry, download::Checksum::sha256(file.sha256), file.size});
        else
            return invalid("Нет источника файла.");
    }
    return manager.downloader().batch(std::move(jobs), "Файлы сборки", cancel, progress);
}

} // namespace

Result<void> queue_pack(const profile::Store& store, const fs::path& manifest_file) {
    const install::Lock lock = TRY(install::lock(store));
    if (has_pending_pack(store))
        return invalid("Сначала продолжите незавершённую установку сборки.");
    const fs::path resolved = TRY(files::canonical_path(manifest_file));
    const Manifest manifest = TRY(files::read_json_limited<Manifest>(resolved));
    TRY(validate(manifest));

    const auto receipt = TRY(pack_receipt(store));
    if (receipt && receipt->manifest.id != manifest.id)
        return invalid("Этот профиль уже занят другой сборкой. Выберите отдельную папку профиля.");
    for (const PackFile& file : manifest.files)
        if (file.local)
            TRY(files::safe_join(resolved.parent_path(), *file.local));
    return begin_transaction(store, manifest, resolved.parent_path());
}

Result<void> queue_pack_repair(const profile::Store& store) {
    const install::Lock lock = TRY(install::lock(store));
    if (has_pending_pack(store))
        return {};
    const auto receipt = TRY(pack_receipt(store));
    if (!receipt)
        return {};
    return begin_transaction(store, receipt->manifest, receipt->source_dir);
}

Result<void> apply_pending(const install::Manager& manager, const Cancel& cancel,
                           const download::ProgressCallback& progress) {
    TRY(install_client_if_needed(manager, cancel, progress));

    // The records are read under the lock, since another launcher may have moved the transaction on meanwhile.
    const install::Lock lock = TRY(manager.lock());
    const Pending pending = TRY(read_pending_pack(manager));
    const auto receipt = TRY(pack_receipt(manager));
    TRY(fill_cache(manager, pending, cancel, progress));
    return apply_pack(manager, pending, receipt, cancel, progress);
}

} // namespace game::pack
