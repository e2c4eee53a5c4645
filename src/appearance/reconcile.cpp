#include "appearance/reconcile.h"

#include "appearance/execute.h"
#include "game/profile/store.h"

namespace appearance {

Result<void> reconcile(const Store& store, const game::Cancel& cancel) {
    // The managed packs must go on top even when there is no catalog to be had.
    std::ignore = catalog::refresh(store.cache_dir(), cancel);
    TRY(cancel.check());

    const auto lock = TRY(take_install_lock(store));
    const PackOwnership ownership = TRY(read_pack_ownership(store));
    return apply_manifest(store, ownership, Reconcile{});
}

} // namespace appearance
