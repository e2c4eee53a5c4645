#include "game/pack/records.h"

#include "game/files.h"

namespace game::pack {
namespace {

const files::SavedRecord pack_record(files::RecordFolder::Client, fs::path(profile::profile_folder) / "pack.json");
const files::SavedRecord pending_pack_record(files::RecordFolder::Client,
                                             fs::path(profile::profile_folder) / "pending-pack.json");

} // namespace

fs::path pack_path(const profile::Store& store) {
    return pack_record.in(store.root());
}

fs::path pending_pack_path(const profile::Store& store) {
    return pending_pack_record.in(store.root());
}

Result<fs::path> cache_dir(const profile::Store& store) {
    return files::safe_join(store.cache_dir(), "pack");
}

bool has_pending_pack(const profile::Store& store) {
    return files::is_present(pending_pack_path(store));
}

Result<std::optional<Receipt>> pack_receipt(const profile::Store& store) {
    if (!files::is_present(pack_path(store)))
        return std::nullopt;
    Receipt receipt = TRY(files::read_json_limited<Receipt>(pack_path(store)));
    TRY(validate_owned(receipt.manifest));
    return receipt;
}

Result<Pending> read_pending_pack(const profile::Store& store) {
    Pending pending = TRY(files::read_json_limited<Pending>(pending_pack_path(store)));
    if (!is_identifier(pending.transaction))
        return invalid("Некорректный идентификатор обновления сборки.");
    TRY(files::relative_path(pending.transaction));
    TRY(validate_owned(pending.manifest));
    return pending;
}

} // namespace game::pack
