#include "game/pack/verify.h"

#include "game/download/checksum.h"
#include "game/files.h"
#include "game/pack/records.h"
#include "game/parallel.h"

namespace game::pack {

namespace {

Result<void> verify(const profile::Store& store, const PackFile& file, const Cancel& cancel) {
    if (file.rule != Rule::Replace)
        return {};
    const fs::path path = TRY(files::safe_join(store.game_dir(), file.path));
    if (!TRY(holds(path, file, cancel)))
        return fail(ErrorKind::Integrity, "Требуется восстановление сборки: {}", file.path);
    return {};
}

} // namespace

Result<void> verify_pack(const profile::Store& store, const Cancel& cancel) {
    if (has_pending_pack(store))
        return invalid("Установка сборки не завершена. Нажмите «Продолжить».");
    const auto receipt = TRY(pack_receipt(store));
    if (!receipt)
        return {};
    const std::vector<PackFile>& listed = receipt->manifest.files;
    return in_parallel(listed.size(), cancel, [&](std::size_t index) { return verify(store, listed[index], cancel); });
}

Result<bool> holds(const fs::path& path, const PackFile& file, const Cancel& cancel) {
    return download::existing_matches(path, file.size, download::Checksum::sha256(file.sha256), cancel);
}

} // namespace game::pack
