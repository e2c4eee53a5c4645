#include "game/client_defaults/settings_file.h"

#include "game/files.h"

namespace game::client_defaults {

Result<std::optional<std::string>> read_settings_file(const fs::path& path) {
    constexpr std::uint64_t limit = 4 * files::mebibyte;
    const auto metadata = TRY(files::checked_metadata(path));
    if (!metadata)
        return std::nullopt;
    if (!metadata->is_file() || metadata->size > limit)
        return invalid("Недопустимый файл настроек Minecraft.");
    return TRY(files::read_bytes(path, limit, "Слишком большой файл настроек Minecraft."));
}

} // namespace game::client_defaults
