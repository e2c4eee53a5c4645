#pragma once

#include "appearance/model.h"

#include <span>

namespace appearance {

enum class SelectionAction : std::uint8_t { Install, Enable, Disable, Remove };

/// Whether `action` suits every one of `items` while the tab of `kind` is open. Only an installation may mix kinds.
bool allowed(SelectionAction action, game::addon_formats::Kind kind, std::span<const Item* const> items);

} // namespace appearance
