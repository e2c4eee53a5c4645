#include "appearance/view.h"

#include "appearance/catalog.h"
#include "appearance/catalog_images.h"
#include "base/text.h"

#include <algorithm>

namespace appearance {
namespace {

constexpr std::string_view author_prefix = "Автор: ";

void split_author(Card& card) {
    const std::string_view text = card.item.description;
    const std::size_t line_end = text.find('\n');
    std::string_view line = text.substr(0, line_end);
    while (line.ends_with('\r'))
        line.remove_suffix(1);

    const bool names_author = line_end != text.npos && line.starts_with(author_prefix) &&
                              !base::text::trim(line.substr(author_prefix.size())).empty();
    card.author = names_author ? line : "";
    card.description = names_author ? text.substr(line_end + 1) : text;
}

} // namespace

Card Card::from(Item item, const fs::path& cache_dir) {
    Card card{std::move(item)};
    split_author(card);
    card.has_source = catalog::is_trusted_https(card.item.source);
    if (card.item.image)
        card.picture = catalog::cached_image(cache_dir, *card.item.image);
    return card;
}

void View::set_cards(std::vector<Card> cards) {
    cards_ = std::move(cards);
    search_texts_.clear();
    for (const auto& card : cards_)
        search_texts_.push_back(search::SearchText::from(card.item.title, card.item.description));
    std::erase_if(selected_, [&](const std::string& id) {
        const Card* card = find(id);
        return !card || card->item.installed != filters_.installed;
    });
    visible_ = search::rank(query_, search_texts_);
    update_shown();
}

void View::search(std::string_view text) {
    query_ = search::Query::from(text);
    visible_ = search::rank(query_, search_texts_);
    update_shown();
}

bool View::open_tab(game::addon_formats::Kind tab) {
    if (std::exchange(tab_, tab) == tab)
        return false;
    if (filters_.installed)
        restart_selection();
    filters_ = {.installed = filters_.installed};
    update_shown();
    return true;
}

bool View::show_installed(bool installed) {
    if (std::exchange(filters_.installed, installed) == installed)
        return false;
    restart_selection();
    update_shown();
    return true;
}

bool View::toggle_filter(std::string_view name) {
    bool* flag = filter_flag(name);
    if (!flag)
        return false;
    *flag = !*flag;
    update_shown();
    return true;
}

bool View::toggle_selected(std::string_view id) {
    if (std::ranges::none_of(shown_, [&](const Card* card) { return card->item.id == id; }))
        return false;
    if (const auto [position, added] = selected_.emplace(id); !added)
        selected_.erase(position);
    ++generation_;
    return true;
}

const Card* View::find(std::string_view id) const {
    const auto card = std::ranges::find_if(cards_, [&](const Card& card) { return card.item.id == id; });
    return card == cards_.end() ? nullptr : &*card;
}

std::vector<const Item*> View::chosen() const {
    std::vector<const Item*> items;
    for (const Card* card : shown_)
        if (is_selected(*card))
            items.push_back(&card->item);
    return items;
}

std::vector<const Item*> View::candidates(SelectionAction action) const {
    if (action != SelectionAction::Install || filters_.installed)
        return chosen();
    std::vector<const Item*> items;
    for (const auto& card : cards_)
        if (!card.item.installed && is_selected(card))
            items.push_back(&card.item);
    return items;
}

Allowed View::allowed() const {
    const auto may = [&](SelectionAction action) { return appearance::allowed(action, tab_, candidates(action)); };
    using enum SelectionAction;
    return {.disable = may(Disable), .enable = may(Enable), .install = may(Install), .remove = may(Remove)};
}

bool* View::filter_flag(std::string_view name) {
    if (name == "recommended")
        return &filters_.recommended;
    if (name == "textures" && tab_ == game::addon_formats::Kind::ResourcePack)
        return &filters_.textures;
    if (name == "animations" && tab_ != game::addon_formats::Kind::ShaderPack)
        return &filters_.animations;
    if (name == "optimization" && tab_ != game::addon_formats::Kind::ShaderPack)
        return &filters_.optimization;
    if (name == "vr" && tab_ == game::addon_formats::Kind::Mod)
        return &filters_.vr;
    return nullptr;
}

/// "Recommended" narrows the list; each of the other filters adds its own category to it.
bool View::passes_filters(const Item& item) const {
    const Tags& tags = item.tags;
    if (item.kind != tab_ || item.installed != filters_.installed || (filters_.recommended && !tags.recommended))
        return false;
    if (!filters_.textures && !filters_.animations && !filters_.optimization && !filters_.vr)
        return true;
    return (filters_.textures && !tags.animations && !tags.optimization) || (filters_.animations && tags.animations) ||
           (filters_.optimization && tags.optimization) || (filters_.vr && tags.vr);
}

void View::update_shown() {
    shown_.clear();
    for (const std::size_t index : visible_)
        if (passes_filters(cards_[index].item))
            shown_.push_back(&cards_[index]);

    if (filters_.installed) {
        std::set<std::string> in_sight;
        for (const Item* item : chosen())
            in_sight.insert(item->id);
        selected_ = std::move(in_sight);
    }
}

void View::restart_selection() {
    selected_.clear();
    ++generation_;
}

} // namespace appearance
