#pragma once

#include "appearance/execute.h"

/// The keywords in which the add-ons page speaks. Each function gives nothing for one that it does not know.
namespace appearance {

std::optional<game::addon_formats::Kind> tab_named(std::string_view name);

std::optional<SelectionAction> selection_action_named(std::string_view name);

/// The request for an action that needs nothing but its value and the open tab.
std::optional<Request> plain_request(std::string_view action, const std::string& value, game::addon_formats::Kind tab);

} // namespace appearance
