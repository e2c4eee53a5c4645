#pragma once

#include <cstdint>
#include <string_view>

namespace game::addon_formats {

enum class Kind : std::uint8_t { ResourcePack, ShaderPack, Mod };

/// The folder, inside the game folder, from which the game loads add-ons of this kind.
constexpr std::string_view folder_name(Kind kind) {
    return kind == Kind::ResourcePack ? "resourcepacks" : kind == Kind::ShaderPack ? "shaderpacks" : "mods";
}

} // namespace game::addon_formats
