#include "appearance/job.h"

#include "appearance/catalog_images.h"
#include "appearance/snapshot.h"
#include "base/text.h"
#include "game/profile/store.h"

namespace appearance {
namespace {

Outcome refresh_catalog(const Store& store, const game::Cancel& cancel) {
    TRY(catalog::refresh_with_images(store.cache_dir(), cancel));
    return Done{};
}

Result<std::vector<Card>> list_cards(const Store& store) {
    Snapshot now = TRY(snapshot(store));
    std::vector<Card> cards;
    cards.reserve(now.items.size());
    for (auto& item : now.items)
        cards.push_back(Card::from(std::move(item), store.cache_dir()));
    return cards;
}

} // namespace

bool droppable(const fs::path& path, game::addon_formats::Kind kind) {
    return base::text::ascii_lower(path.filename().native()).ends_with(extension(kind));
}

Result<QueuedZip> stage_drop(const DropRequest& drop) {
    if (!droppable(drop.path, drop.kind))
        return std::unexpected(game::Error::invalid(drop.kind == game::addon_formats::Kind::Mod
                                                        ? "На эту вкладку можно перетащить только JAR-файл."
                                                        : "На эту вкладку можно перетащить только ZIP-файл."));
    const Store store = TRY(resolve_store(drop.game_folder));
    StagedZip staged = TRY(stage_import(store, drop.path, drop.kind));
    return QueuedZip{store.root(), std::move(staged), drop.kind};
}

Report run_job(Job job, const game::Cancel& cancel) {
    const auto store = resolve_store(job.expected_folder);
    if (!store)
        return {std::unexpected(store.error())};

    Outcome outcome = job.request ? execute(*store, *job.request, cancel) : refresh_catalog(*store, cancel);
    if (job.zip && !outcome && outcome.error().kind == ErrorKind::Busy)
        return {.outcome = std::move(outcome), .zip = std::move(job.zip)};

    auto cards = list_cards(*store);
    if (!cards)
        return {std::unexpected(cards.error())};
    const bool asks = outcome && std::holds_alternative<PendingReplace>(*outcome);
    return {std::move(outcome), std::move(*cards), store->root(), asks ? std::move(job.zip) : std::nullopt};
}

std::vector<fs::path> pictures_of(const std::vector<Card>& cards) {
    std::vector<fs::path> files;
    for (const Card& card : cards)
        if (card.picture)
            files.push_back(*card.picture);
    return files;
}

void prepare_pictures(const std::vector<Card>& cards, const std::function<void(const fs::path&)>& prepare,
                      const game::Cancel& cancel) {
    for (const fs::path& file : pictures_of(cards)) {
        if (cancel.cancelled())
            return;
        prepare(file);
    }
}

} // namespace appearance
