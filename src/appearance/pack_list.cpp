#include "appearance/pack_list.h"

#include "game/addon_formats/names.h"

namespace appearance {
namespace {

constexpr std::string_view file_prefix = "file/";

void append_once(PackList& list, std::string_view file_name) {
    if (!find_pack_entry(list, file_name))
        list.push_back(pack_entry(file_name));
}

} // namespace

std::string pack_entry(std::string_view file_name) {
    return std::string(file_prefix).append(file_name);
}

std::optional<std::string_view> entry_file(std::string_view entry) {
    return entry.starts_with(file_prefix) ? std::optional(entry.substr(file_prefix.size())) : std::nullopt;
}

bool entry_matches(std::string_view entry, std::string_view file_name) {
    const auto file = entry_file(entry);
    return file && game::addon_formats::same_name(*file, file_name);
}

std::optional<std::size_t> find_pack_entry(const PackList& list, std::string_view file_name) {
    for (std::size_t index = list.size(); index-- > 0;)
        if (entry_matches(list[index], file_name))
            return index;
    return std::nullopt;
}

void erase_pack_entries(PackList& list, std::string_view file_name) {
    std::erase_if(list, [&](const std::string& entry) { return entry_matches(entry, file_name); });
}

void enable_resource_pack(game::addon_formats::GameOptions& options, std::string_view file_name, bool compatible) {
    append_once(options.resource_packs, file_name);
    if (compatible)
        erase_pack_entries(options.incompatible_resource_packs, file_name);
    else
        append_once(options.incompatible_resource_packs, file_name);
}

void disable_resource_pack(game::addon_formats::GameOptions& options, std::string_view file_name) {
    erase_pack_entries(options.resource_packs, file_name);
    erase_pack_entries(options.incompatible_resource_packs, file_name);
}

} // namespace appearance
