#include "appearance/ownership.h"

#include "appearance/catalog.h"
#include "appearance/folders.h"
#include "appearance/state_file.h"
#include "base/text.h"
#include "game/addon_formats/names.h"
#include "game/pack/records.h"

#include <fmt/format.h>

namespace appearance {
namespace {

std::string key_of(game::addon_formats::Kind kind, std::string_view file_name) {
    return fmt::format("{}/{}", game::addon_formats::folder_name(kind), base::text::lower(file_name));
}

template <class Record>
Result<PackOwnership::Files> read_pack_files(const fs::path& path) {
    PackOwnership::Files files;
    auto record = TRY(read_state_file<Record>(path));
    if (!record)
        return files;
    TRY(game::pack::validate_owned(record->manifest));
    for (const auto& file : record->manifest.files)
        files.emplace(base::text::lower(file.path), file);
    return files;
}

} // namespace

bool PackOwnership::owns(game::addon_formats::Kind kind, std::string_view file_name) const {
    const std::string key = key_of(kind, file_name);
    return applied.contains(key) || pending.contains(key);
}

const game::pack::PackFile* PackOwnership::applied_file(game::addon_formats::Kind kind,
                                                        std::string_view file_name) const {
    const auto found = applied.find(key_of(kind, file_name));
    return found == applied.end() ? nullptr : &found->second;
}

bool PackOwnership::controls(game::addon_formats::Kind kind, std::string_view file_name) const {
    return owns(kind, file_name) && !catalog::has_file(kind, file_name);
}

Result<PackOwnership> read_pack_ownership(const Store& store) {
    PackOwnership ownership;
    ownership.applied = TRY(read_pack_files<game::pack::Receipt>(game::pack::pack_path(store)));
    ownership.pending = TRY(read_pack_files<game::pack::Pending>(game::pack::pending_pack_path(store)));
    return ownership;
}

Result<void> refuse_managed_name(const PackOwnership& ownership, game::addon_formats::Kind kind,
                                 std::string_view file_name) {
    if (ownership.owns(kind, file_name) ||
        (kind == game::addon_formats::Kind::ResourcePack && is_managed_resource_pack(file_name)) ||
        (kind == game::addon_formats::Kind::Mod && game::addon_formats::is_auth_mod_name(file_name)))
        return invalid("Этот файл управляется сборкой или лаунчером. Локальная замена недоступна.");
    return {};
}

} // namespace appearance
