#include "game/pack/records.h"

#include "game/files.h"

#include <set>

namespace game::pack {
namespace {

const files::SavedRecord pack_record(files::RecordFolder::Client, fs::path(profile::profile_folder) / "pack.json");
const files::SavedRecord pending_pack_record(files::RecordFolder::Client,
                                             fs::path(profile::profile_folder) / "pending-pack.json");

/// A transaction copies each file from the cache beside its place in the game folder, and what it replaces or drops
/// into its backup folder; a file of a local pack goes into the cache first. A kill leaves the copy under way there.
/// Records that cannot be read name no folders: the work that reads them tells of them.
void remove_unfinished_copies(const fs::path& root) {
    const profile::Store store(root);
    const fs::path profile(profile::profile_folder);
    std::set<fs::path> folders{fs::path("cache/pack")};
    const auto receipt = pack_receipt(store);
    const auto pending = has_pending_pack(store) ? std::optional(read_pending_pack(store)) : std::nullopt;
    std::vector<const Manifest*> manifests;
    if (receipt && *receipt)
        manifests.push_back(&(*receipt)->manifest);
    if (pending && *pending)
        manifests.push_back(&(*pending)->manifest);
    for (const Manifest* manifest : manifests)
        for (const PackFile& file : manifest->files) {
            folders.insert((profile / "game" / file.path).parent_path());
            if (pending && *pending)
                folders.insert((profile / "backups" / (*pending)->transaction / file.path).parent_path());
        }
    for (const fs::path& folder : folders)
        files::remove_temporary_files(root, folder, {files::copy_prefix});
}

const files::UnfinishedWrites pack_copies(files::RecordFolder::Client, remove_unfinished_copies);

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
