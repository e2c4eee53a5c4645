#include "game/java/command.h"

#include "base/text.h"
#include "platform/file_names.h"

#include <algorithm>
#include <array>

namespace game::java {

namespace {

bool injects_options(std::string_view name) {
    return name == "JAVA_TOOL_OPTIONS" || name == "JDK_JAVA_OPTIONS" || name == "_JAVA_OPTIONS" || name == "CLASSPATH";
}

bool looks_private(std::string_view name) {
    constexpr std::array prefixes{"auth_", "smtp_", "ms_", "tavrel_test_"};
    constexpr std::array suffixes{"_token", "_secret", "_password"};
    const auto lowered = base::text::ascii_lower(name);
    return std::ranges::any_of(prefixes, [&](const char* prefix) { return lowered.starts_with(prefix); }) ||
           std::ranges::any_of(suffixes, [&](const char* suffix) { return lowered.ends_with(suffix); });
}

} // namespace

platform::Command command(const fs::path& java) {
    auto environment = platform::current_environment();
    std::erase_if(environment, [](const auto& variable) {
        return injects_options(variable.first) || looks_private(variable.first);
    });
    // The class path, the game folder and the files inside it are handed over in UTF-8.
    platform::decode_file_names_as_utf8(environment);
    return {.program = java, .environment = std::move(environment), .kill_on_destruction = true};
}

} // namespace game::java
