#include "appearance/actions.h"

namespace appearance {

std::optional<game::addon_formats::Kind> tab_named(std::string_view name) {
    if (name == "resources")
        return game::addon_formats::Kind::ResourcePack;
    if (name == "shaders")
        return game::addon_formats::Kind::ShaderPack;
    if (name == "mods")
        return game::addon_formats::Kind::Mod;
    return std::nullopt;
}

std::optional<SelectionAction> selection_action_named(std::string_view name) {
    if (name == "install")
        return SelectionAction::Install;
    if (name == "enable")
        return SelectionAction::Enable;
    if (name == "disable")
        return SelectionAction::Disable;
    if (name == "remove")
        return SelectionAction::Remove;
    return std::nullopt;
}

std::optional<Request> plain_request(std::string_view action, const std::string& value, game::addon_formats::Kind tab) {
    const bool shaders = tab == game::addon_formats::Kind::ShaderPack;
    if (action == "install")
        return InstallEntry{value};
    if ((action == "enable" || action == "disable") && tab == game::addon_formats::Kind::ResourcePack)
        return SetResourcePack{value, action == "enable"};
    if (action == "enable" && shaders)
        return SelectShader{value};
    if ((action == "disable" && shaders) || action == "shader-off")
        return SelectShader{};
    if (action == "remove" && shaders)
        return RemoveAddon{value};
    if (action == "up" || action == "down")
        return MoveResourcePack{value, action == "up"};
    if (action == "reset")
        return ResetResourcePacks{};
    return std::nullopt;
}

} // namespace appearance
