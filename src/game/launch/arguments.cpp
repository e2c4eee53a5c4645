#include "game/launch/arguments.h"

#include "base/text.h"
#include "base/url.h"
#include "game/files.h"

#include <algorithm>
#include <array>
#include <set>

namespace game::launch {

namespace {

using base::text::replace_all;
using base::text::split;

bool stands_for_player(std::string_view name) {
    constexpr std::array names{"auth_player_name", "auth_access_token", "auth_uuid",      "auth_xuid",
                               "user_type",        "clientid",          "user_properties"};
    return std::ranges::find(names, name) != names.end();
}

std::set<std::string_view> module_path(const std::vector<std::string>& arguments) {
    std::set<std::string_view> entries;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "-p" && arguments[i] != "--module-path")
            continue;
        for (const std::string_view entry : split(arguments[i + 1], ':'))
            entries.insert(entry);
    }
    return entries;
}

} // namespace

Result<metadata::Template> static_argument(std::string_view text, const metadata::Variables& variables) {
    metadata::Template argument = metadata::Template(text).filled(variables);
    for (const std::string_view name : argument.open()) {
        if (!stands_for_player(name))
            return invalid("Неизвестный параметр запуска: {}", name);
    }
    return argument;
}

Result<std::string> logging_location(const fs::path& path) {
    if (!path.is_absolute())
        return invalid("Путь конфигурации игрового журнала должен быть абсолютным.");
    std::string url = "file://";
    for (const fs::path& segment : path.relative_path())
        url += "/" + base::percent_encode(files::java_path(segment));
    return url;
}

Result<std::string> jvm_path(const fs::path& root, const fs::path& working_folder, const fs::path& target) {
    const auto working_below_root = files::path_below(root, working_folder);
    const auto target_below_root = files::path_below(root, target);
    if (!working_below_root || !target_below_root)
        return invalid("Путь JVM находится вне активного игрового каталога.");
    fs::path up;
    for (const std::string_view name : split(*working_below_root, '/')) {
        if (!name.empty() && name != ".")
            up /= "..";
    }
    return files::java_path(up / *target_below_root);
}

std::string argfile_quote(std::string_view text) {
    std::string escaped = replace_all(text, "\\", "\\\\");
    escaped = replace_all(escaped, "\"", "\\\"");
    escaped = replace_all(escaped, "\n", "\\n");
    escaped = replace_all(escaped, "\r", "\\r");
    return '"' + escaped + '"';
}

Result<void> prepend_bootstrap(std::vector<std::string>& jvm_arguments, std::string_view bootstrap) {
    const auto option = std::ranges::find_if(
        jvm_arguments, [](const std::string& argument) { return argument == "-cp" || argument == "--class-path"; });
    if (jvm_arguments.end() - option < 2)
        return invalid("Нет classpath для защищённого запуска.");
    std::string& class_path = *std::next(option);

    const auto modules = module_path(jvm_arguments);
    std::string rewritten(bootstrap);
    for (const std::string_view entry : split(class_path, ':')) {
        if (!modules.contains(entry))
            rewritten.append(":").append(entry);
    }
    class_path = std::move(rewritten);
    return {};
}

} // namespace game::launch
