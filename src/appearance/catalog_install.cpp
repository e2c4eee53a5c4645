#include "appearance/catalog_install.h"

#include "appearance/folders.h"
#include "appearance/import.h"
#include "appearance/journal.h"
#include "appearance/source_file.h"
#include "base/http.h"
#include "base/text.h"
#include "game/addon_formats/archive.h"
#include "game/addon_formats/names.h"
#include "game/client_defaults/seed.h"
#include "game/profile/store.h"

#include <fmt/format.h>

#include <ranges>

namespace appearance {
namespace {

using namespace std::chrono_literals;
using catalog::Download;
using remote_addons::Registry;

std::unexpected<game::Error> unreachable(std::string_view reason) {
    return fail(ErrorKind::Network, "Не удалось получить файл по сети: {}", reason);
}

Result<base::http::Stream> request(const Download& download, const game::Cancel& cancel) {
    const auto url = base::Url::parse(download.url);
    if (!url)
        return unreachable("invalid URL");
    auto answer = catalog::make_client(8s).open({.url = *url, .timeout = 300s}, cancel.token());
    if (!answer)
        return unreachable(answer.error().message);
    if (!answer->head().ok())
        return unreachable(fmt::format("HTTP status {}", answer->head().status));
    if (answer->head().content_length.value_or(download.size) != download.size)
        return invalid("Размер файла дополнения не совпадает.");
    return std::move(*answer);
}

Result<void> receive(base::http::Stream& answer, game::addon_formats::StagingFile& file, std::uint64_t size) {
    std::uint64_t received = 0;
    while (true) {
        const auto piece = answer.read();
        if (!piece)
            return unreachable(piece.error().message);
        received += piece->size();
        if (piece->empty() || received > size)
            break;
        TRY(file.write(*piece));
    }
    if (received != size)
        return invalid("Неполная загрузка дополнения.");
    return file.finish();
}

/// A staging file in `folder` that is what the catalog promised and a sound archive.
Result<game::addon_formats::StagingFile> download_file(const fs::path& folder, game::addon_formats::Kind kind,
                                                       const Download& download, const game::Cancel& cancel) {
    TRY(game::files::ensure_space(folder, download.size));
    auto answer = TRY(request(download, cancel));
    game::addon_formats::StagingFile file = TRY(game::addon_formats::StagingFile::create(folder));
    TRY(receive(answer, file, download.size));
    if (!TRY(file_matches(file.path(), download.size, download.sha256)))
        return invalid("Контрольная сумма дополнения не совпадает.");
    TRY(game::addon_formats::validate_zip(file.path(), kind));
    return file;
}

Result<Done> install_pack(const Store& store, const PackOwnership& ownership, const catalog::Entry& entry,
                          const game::Cancel& cancel) {
    const Download& download = entry.downloads.front();
    const fs::path folder = TRY(game::addon_formats::create_checked_dir(store.cache_dir() / "appearance-downloads"));
    const game::addon_formats::StagingFile file = TRY(download_file(folder, entry.kind, download, cancel));
    const StagedZip named = TRY(StagedZip::keep(file, download.filename));

    const auto outcome = TRY(import_zip(store, ownership, {.source = named.path, .kind = entry.kind, .entry = entry}));
    if (const auto* done = std::get_if<Done>(&outcome))
        return *done;
    return invalid("Файл уже существует. Удалите или переименуйте его вручную.");
}

struct NewJar {
    Download download;
    game::addon_formats::StagingFile file;
};

Result<bool> needs_download(const fs::path& mods, const PackOwnership& ownership, const Download& download) {
    TRY(game::addon_formats::check_addon_file_name(game::addon_formats::Kind::Mod, download.filename));
    if (const auto existing = TRY(game::addon_formats::find_existing_name(mods, download.filename))) {
        if (!TRY(file_matches(mods / *existing, download.size, download.sha256)))
            return invalid("Несовместимый существующий JAR: {}", download.filename);
        return false;
    }
    if (ownership.owns(game::addon_formats::Kind::Mod, download.filename))
        return invalid("Сначала восстановите основной модпак.");
    return true;
}

Result<std::vector<NewJar>> download_missing_jars(const fs::path& mods, const PackOwnership& ownership,
                                                  const catalog::Entry& entry, const game::Cancel& cancel) {
    std::vector<NewJar> jars;
    for (const auto& download : entry.downloads) {
        if (!TRY(needs_download(mods, ownership, download)))
            continue;
        game::addon_formats::StagingFile file =
            TRY(download_file(mods, game::addon_formats::Kind::Mod, download, cancel));
        jars.push_back({download, std::move(file)});
    }
    return jars;
}

/// `placed` grows as the JARs arrive, so that after a failure it tells what is to be taken away again.
Result<void> install_mod_group(const Store& store, const catalog::Entry& entry, const std::vector<NewJar>& jars,
                               Registry journal, std::vector<Download>& placed) {
    for (const auto& [download, file] : jars) {
        TRY(game::addon_formats::move_into_place(file.path(),
                                                 addon_dir(store, game::addon_formats::Kind::Mod) / download.filename));
        placed.push_back(download);
        journal.owned[base::text::ascii_lower(download.filename)] = download;
    }
    journal.groups[entry.id] = {entry.filename, entry.downloads};
    return write_journal(store, journal);
}

/// A JAR that is no longer what was downloaded has become somebody else's, and stays.
Result<void> take_back(const fs::path& mods, const std::vector<Download>& placed) {
    for (const auto& download : placed | std::views::reverse)
        if (TRY(file_matches(mods / download.filename, download.size, download.sha256)))
            TRY(game::files::remove_file(mods / download.filename));
    return {};
}

Result<Done> install_mod(const Store& store, const PackOwnership& ownership, const catalog::Entry& entry,
                         const game::Cancel& cancel) {
    Registry journal = TRY(remote_addons::read_journal(store));
    if (journal.groups.contains(entry.id))
        return invalid("Дополнение уже записано. Сначала удалите его или восстановите отсутствующие файлы.");
    const fs::path mods =
        TRY(game::addon_formats::create_checked_dir(addon_dir(store, game::addon_formats::Kind::Mod)));
    const auto jars = TRY(download_missing_jars(mods, ownership, entry, cancel));

    std::vector<Download> placed;
    if (const auto installed = install_mod_group(store, entry, jars, std::move(journal), placed); !installed) {
        TRY(take_back(mods, placed));
        return std::unexpected(installed.error());
    }
    if (!game::client_defaults::seed_mod_config(store.game_dir(), entry.filename))
        return Done{"Дополнение установлено, но начальный конфиг не записан."};
    return Done{"Дополнение и необходимые JAR установлены."};
}

} // namespace

Result<Done> install_catalog_entry(const Store& store, const PackOwnership& ownership, std::string_view id,
                                   const game::Cancel& cancel) {
    const auto entry = catalog::find(id);
    if (!entry || entry->downloads.empty())
        return invalid("Для дополнения нет проверенных файлов на сервере.");
    return entry->kind == game::addon_formats::Kind::Mod ? install_mod(store, ownership, *entry, cancel)
                                                         : install_pack(store, ownership, *entry, cancel);
}

} // namespace appearance
