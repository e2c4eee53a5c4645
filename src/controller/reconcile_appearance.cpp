#include "controller/reconcile_appearance.h"

#include "appearance/reconcile.h"
#include "base/text.h"
#include "game/pack/records.h"

#include <algorithm>

namespace game::controller {

Result<void> reconcile_appearance(const profile::Store& store, const Cancel& cancel) {
    const auto receipt = TRY(pack::pack_receipt(store));
    const auto is_resource_pack = [](const pack::PackFile& file) {
        return base::text::ascii_lower(file.path).starts_with("resourcepacks/");
    };
    if (!receipt || std::ranges::none_of(receipt->manifest.files, is_resource_pack))
        return {};
    return appearance::reconcile(store, cancel);
}

} // namespace game::controller
