#include "appearance/totem.h"

#include "appearance/folders.h"
#include "base/digest.h"
#include "base/embedded.h"
#include "game/addon_formats/archive.h"
#include "game/addon_formats/files.h"

#include <fmt/format.h>

namespace appearance {
namespace {

/// Taken from the asset when the build is configured.
constexpr std::string_view totem_sha256 = TAVREL_TOTEM_SHA256;

Result<std::string_view> verified_totem() {
    const std::string_view bytes = base::embedded(fmt::format("totem/{}", totem_file_name));
    if (base::sha256(bytes) != totem_sha256)
        return fail(ErrorKind::Integrity, "Контрольная сумма тотема не совпадает.");
    TRY(game::addon_formats::validate_zip_bytes(bytes, game::addon_formats::Kind::ResourcePack));
    return bytes;
}

} // namespace

Result<Done> install_builtin_totem_pack(const Store& store, const PackOwnership& ownership) {
    TRY(refuse_managed_name(ownership, game::addon_formats::Kind::ResourcePack, totem_file_name));
    const std::string_view bytes = TRY(verified_totem());
    const fs::path folder =
        TRY(game::addon_formats::create_checked_dir(addon_dir(store, game::addon_formats::Kind::ResourcePack)));

    if (const auto existing = TRY(game::addon_formats::find_existing_name(folder, totem_file_name))) {
        if (!TRY(file_matches(folder / *existing, bytes.size(), totem_sha256)))
            return invalid("В папке уже есть другой ZIP с именем тотема. Сохраните его под другим именем.");
        return Done{"Тотем Korvash уже установлен."};
    }

    const game::addon_formats::StagingFile staging = TRY(game::addon_formats::StagingFile::with_bytes(folder, bytes));
    TRY(game::addon_formats::move_into_place(staging.path(), folder / totem_file_name));
    return Done{"Тотем Korvash установлен."};
}

} // namespace appearance
