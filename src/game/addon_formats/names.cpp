#include "game/addon_formats/names.h"

#include "base/text.h"
#include "game/files.h"

namespace game::addon_formats {

namespace text = base::text;
using game::invalid;
using game::Result;

namespace {

constexpr std::size_t max_name_units = 255;
constexpr std::size_t max_addon_name_bytes = 240;

bool has_extension(std::string_view name, std::string_view extension) {
    return name.size() > extension.size() && text::ascii_lower(name).ends_with(extension);
}

} // namespace

bool same_name(std::string_view a, std::string_view b) {
    return a == b || text::lower(a) == text::lower(b);
}

Result<void> check_file_name(std::string_view name) {
    if (name.empty() || name.contains('/') || text::to_utf16(name).size() > max_name_units)
        return invalid("Недопустимое имя файла.");
    TRY(game::files::relative_path(name));
    return {};
}

Result<void> check_addon_file_name(Kind kind, std::string_view name) {
    TRY(check_file_name(name));
    if (kind != Kind::Mod && !has_extension(name, ".zip"))
        return invalid("Выберите файл с расширением .zip.");
    if (kind == Kind::Mod && (!has_extension(name, ".jar") || is_auth_mod_name(name)))
        return invalid("Выберите допустимый JAR мода. Tavrel Auth управляется лаунчером.");
    // Told after the extension: a shorter name would not mend a file of another kind.
    if (name.size() > max_addon_name_bytes)
        return invalid("Слишком длинное имя файла. Сократите его и добавьте файл снова.");
    return {};
}

bool is_auth_mod_name(std::string_view text) {
    const std::string lower = text::ascii_lower(text);
    return lower.contains("tavrel-auth") || lower.contains("tavrel_auth");
}

} // namespace game::addon_formats
