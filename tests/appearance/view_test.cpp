#include "appearance/view.h"

#include <gmock/gmock.h>

namespace appearance {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Viewing : public testing::Test {
protected:
    Viewing() {
        std::vector<Card> cards;
        for (Item item : std::vector<Item>{
                 {.id = "stone", .tags = {.recommended = true}},
                 {.id = "leaves", .tags = {.animations = true}},
                 {.id = "light", .tags = {.recommended = true, .optimization = true}},
                 {.id = "helmet", .tags = {.vr = true}, .kind = game::addon_formats::Kind::Mod},
                 {.id = "active", .installed = true, .enabled = true, .removable = true},
                 {.id = "spare", .installed = true, .removable = true},
                 {.id = "fixed", .installed = true},
             }) {
            item.title = item.id;
            cards.push_back(Card::from(item, {}));
        }
        view.set_cards(cards);
    }

    std::vector<std::string> shown() const {
        std::vector<std::string> ids;
        for (const Card* card : view.shown())
            ids.push_back(card->item.id);
        return ids;
    }

    View view;
};

TEST_F(Viewing, CategoriesAddUpAndRecommendedNarrowsThem) {
    view.toggle_filter("textures");
    view.toggle_filter("animations");
    EXPECT_THAT(shown(), ElementsAre("stone", "leaves"));
    view.toggle_filter("recommended");
    EXPECT_FALSE(view.toggle_filter("vr"));
    EXPECT_FALSE(view.open_tab(game::addon_formats::Kind::ResourcePack));
    EXPECT_THAT(shown(), ElementsAre("stone"));

    view.open_tab(game::addon_formats::Kind::Mod);
    EXPECT_EQ(view.filters(), Filters());
    EXPECT_THAT(shown(), ElementsAre("helmet"));
}

TEST_F(Viewing, WhatIsToBeInstalledStaysSelectedOutOfSight) {
    view.toggle_selected("stone");
    EXPECT_FALSE(view.toggle_selected("helmet"));
    view.open_tab(game::addon_formats::Kind::Mod);
    view.toggle_selected("helmet");
    view.search("nothing");

    EXPECT_EQ(view.candidates(SelectionAction::Install).size(), 2);
    EXPECT_EQ(view.allowed(), Allowed{.install = true});
    view.show_installed(true);
    view.show_installed(false);
    EXPECT_EQ(view.allowed(), Allowed());
}

TEST_F(Viewing, WhatIsInstalledIsActedOnOnlyInSight) {
    view.show_installed(true);
    view.toggle_selected("spare");
    EXPECT_EQ(view.allowed(), (Allowed{.enable = true, .remove = true}));
    view.toggle_selected("fixed");
    EXPECT_EQ(view.allowed(), Allowed{.enable = true});
    view.toggle_selected("active");
    EXPECT_EQ(view.allowed(), Allowed());

    view.search("active");
    view.search("");
    EXPECT_EQ(view.allowed(), (Allowed{.disable = true, .remove = true}));
    view.open_tab(game::addon_formats::Kind::Mod);
    view.open_tab(game::addon_formats::Kind::ResourcePack);
    EXPECT_THAT(view.chosen(), IsEmpty());
}

TEST(Cards, TheAuthorIsAWholeFirstLine) {
    const std::array<const char*, 3> cases[] = {
        {"Автор: Ильмар\r\nМох\nи камень", "Автор: Ильмар", "Мох\nи камень"},
        {"Автор: Ильмар", "", "Автор: Ильмар"},
        {"Автор:  \nМох", "", "Автор:  \nМох"},
        {"Мох\nАвтор: Ильмар\n", "", "Мох\nАвтор: Ильмар\n"},
    };
    for (const auto& [text, author, description] : cases) {
        const Card card = Card::from({.description = text}, {});
        EXPECT_EQ(card.author, author);
        EXPECT_EQ(card.description, description);
    }
}

} // namespace
} // namespace appearance
