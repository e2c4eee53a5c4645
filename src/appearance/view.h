#pragma once

#include "appearance/search.h"
#include "appearance/selection.h"

#include <set>

namespace appearance {

struct Filters {
    bool animations = false;
    /// Installed add-ons are shown, rather than the others.
    bool installed = false;
    bool optimization = false;
    bool recommended = false;
    bool textures = false;
    bool vr = false;

    bool operator==(const Filters&) const = default;
};

/// What may be done with the selection.
struct Allowed {
    bool disable = false;
    bool enable = false;
    bool install = false;
    bool remove = false;

    bool operator==(const Allowed&) const = default;
};

/// An item with all that showing and finding it takes, worked out once.
struct Card {
    Item item;
    /// The description's first line, if that names the author.
    std::string author;
    /// Without the author's line.
    std::string description;
    bool has_source = false;
    /// The file of its picture, if that has been fetched.
    std::optional<fs::path> picture;

    static Card from(Item item, const fs::path& cache_dir);
};

/// Which cards the add-ons page shows and which of them are selected. It touches neither the disk nor a window.
///
/// Among add-ons that are not installed the selection outlives tabs, filters and searches, so that a player can
/// gather several and install them at once. Among installed ones only what is in sight stays selected, so that
/// nothing is removed unseen.
class View {
public:
    void set_cards(std::vector<Card> cards);
    void search(std::string_view text);

    // Each of these tells whether it changed anything.
    bool open_tab(game::addon_formats::Kind tab);
    bool show_installed(bool installed);
    /// A filter that the open tab does not have is ignored.
    bool toggle_filter(std::string_view name);
    /// A card that is not shown is ignored.
    bool toggle_selected(std::string_view id);

    /// Counts the player's changes to the selection.
    std::uint64_t generation() const { return generation_; }
    void clear_selection() { selected_.clear(); }

    game::addon_formats::Kind tab() const { return tab_; }
    const Filters& filters() const { return filters_; }
    /// In display order; valid until the next change.
    const std::vector<const Card*>& shown() const { return shown_; }
    bool is_selected(const Card& card) const { return selected_.contains(card.item.id); }
    const Card* find(std::string_view id) const;

    /// The shown items that are selected.
    std::vector<const Item*> chosen() const;
    /// The items that `action` would be applied to.
    std::vector<const Item*> candidates(SelectionAction action) const;
    Allowed allowed() const;

private:
    bool* filter_flag(std::string_view name);
    bool passes_filters(const Item& item) const;
    void update_shown();
    void restart_selection();

    std::vector<Card> cards_;
    std::vector<search::SearchText> search_texts_;
    search::Query query_;
    /// The indices of the cards that match the query, best first.
    std::vector<std::size_t> visible_;
    std::vector<const Card*> shown_;
    std::set<std::string> selected_;
    std::uint64_t generation_ = 0;
    game::addon_formats::Kind tab_ = game::addon_formats::Kind::ResourcePack;
    Filters filters_;
};

} // namespace appearance
