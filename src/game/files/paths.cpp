#include "game/files.h"

#include "base/random.h"
#include "base/text.h"
#include "platform/data_dir.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace game::files {
namespace {

constexpr std::size_t max_relative_length = 1024;
constexpr std::size_t nonce_digits = 16;

bool is_device_name(std::string_view name) {
    constexpr std::array<std::string_view, 7> devices{"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
    constexpr std::array<std::string_view, 12> port_numbers{"1", "2", "3", "4", "5", "6", "7", "8", "9", "¹", "²", "³"};
    std::string stem = base::text::ascii_lower(name.substr(0, name.find('.')));
    stem.erase(stem.find_last_not_of(' ') + 1);
    if (stem.starts_with("com") || stem.starts_with("lpt"))
        return std::ranges::count(port_numbers, stem.substr(3)) > 0;
    return std::ranges::count(devices, stem) > 0;
}

bool is_windows_name(std::string_view name) {
    return !name.ends_with(' ') && !name.ends_with('.') && name.find_first_of("<>\"*?|") == std::string_view::npos &&
           !base::text::has_control(name) && !is_device_name(name);
}

bool is_filler(std::string_view segment) {
    return segment.empty() || segment == ".";
}

} // namespace

Result<fs::path> data_dir() {
    auto folder = platform::data_dir();
    if (!folder)
        return fail(ErrorKind::Io, "Ошибка файлов: {}", folder.error());
    return std::move(*folder);
}

Result<std::string> nonce() {
    auto digits = base::random_hex(nonce_digits / 2);
    if (!digits)
        return invalid("Не удалось получить случайный идентификатор.");
    return std::move(*digits);
}

bool is_nonce(std::string_view text) {
    return text.size() == nonce_digits && std::ranges::all_of(text, [](char digit) {
               return (digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f');
           });
}

std::string temporary_name(std::string_view prefix, std::string_view nonce) {
    return fmt::format(".{}-{}.tmp", prefix, nonce);
}

bool is_temporary_name(std::string_view name, std::string_view prefix) {
    const std::string start = fmt::format(".{}-", prefix);
    constexpr std::string_view end = ".tmp";
    return name.starts_with(start) && name.ends_with(end) && name.size() > start.size() + end.size() &&
           is_nonce(name.substr(start.size(), name.size() - start.size() - end.size()));
}

Result<fs::path> relative_path(std::string_view text) {
    if (text.empty() || text.size() > max_relative_length || text.contains('\0') || text.contains(':') ||
        text.contains('\\'))
        return invalid("Недопустимый относительный путь.");

    const auto segments = base::text::split(text, '/');
    if (is_filler(segments.front()) || std::ranges::count(segments, "..") > 0)
        return invalid("Путь выходит за папку профиля.");
    if (!std::ranges::all_of(segments, [](auto segment) { return is_filler(segment) || is_windows_name(segment); }))
        return invalid("Недопустимое имя файла Windows.");
    if (std::ranges::any_of(segments, is_filler))
        return invalid("Недопустимые сегменты пути.");
    return fs::path(text);
}

Result<fs::path> safe_join(const fs::path& folder, std::string_view relative) {
    const fs::path names = TRY(relative_path(relative));
    // With a final slash the system would look through a link.
    fs::path joined = folder.has_filename() ? folder : folder.parent_path();
    TRY(checked_metadata(joined));
    for (const auto& name : names) {
        joined /= name;
        TRY(checked_metadata(joined));
    }
    return joined;
}

std::optional<std::string> path_below(const fs::path& folder, const fs::path& path) {
    const fs::path rest = path.lexically_relative(folder);
    if (rest.empty() || *rest.begin() == "..")
        return std::nullopt;
    return rest.string();
}

std::string java_path(const fs::path& path) {
    constexpr std::string_view extended_share = R"(\\?\UNC\)";
    constexpr std::string_view extended = R"(\\?\)";
    std::string text = base::text::lossy_utf8(path.native());
    if (text.starts_with(extended_share))
        text.replace(0, extended_share.size(), R"(\\)");
    else if (text.starts_with(extended))
        text.erase(0, extended.size());
    return text;
}

} // namespace game::files
