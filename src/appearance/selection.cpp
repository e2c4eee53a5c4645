#include "appearance/selection.h"

#include <algorithm>

namespace appearance {
namespace {

bool suits(SelectionAction action, game::addon_formats::Kind kind, const Item& item) {
    if (action == SelectionAction::Install)
        return !item.installed;
    if (item.kind != kind || !item.installed)
        return false;
    if (action == SelectionAction::Remove)
        return item.removable;
    return kind != game::addon_formats::Kind::Mod && item.enabled == (action == SelectionAction::Disable);
}

} // namespace

bool allowed(SelectionAction action, game::addon_formats::Kind kind, std::span<const Item* const> items) {
    // The game runs one shader pack at a time.
    if (items.empty() ||
        (action == SelectionAction::Enable && kind == game::addon_formats::Kind::ShaderPack && items.size() > 1))
        return false;
    return std::ranges::all_of(items, [&](const Item* item) { return suits(action, kind, *item); });
}

} // namespace appearance
