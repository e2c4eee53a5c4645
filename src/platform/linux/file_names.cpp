#include "platform/file_names.h"

#include <array>
#include <optional>

#include <langinfo.h>
#include <locale.h>

namespace platform {
namespace {

/// Every category but the character type, by the variables that name them.
constexpr std::array other_categories{
    "LC_ADDRESS", "LC_COLLATE", "LC_IDENTIFICATION", "LC_MEASUREMENT", "LC_MESSAGES", "LC_MONETARY",
    "LC_NAME",    "LC_NUMERIC", "LC_PAPER",          "LC_TELEPHONE",   "LC_TIME"};

/// The C library takes an empty variable for an absent one.
std::optional<std::string> setting(const Environment& environment, const std::string& name) {
    const auto found = environment.find(name);
    return found == environment.end() || found->second.empty() ? std::nullopt : std::optional(found->second);
}

/// The locale that the C library of a child with `environment` gives the character type, read as it reads it.
std::string character_type(const Environment& environment) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const auto value = setting(environment, name))
            return *value;
    return "C";
}

/// Whether the locale is on this system and its character type is UTF-8. One that is missing leaves a child in the
/// POSIX locale.
bool is_utf8(const std::string& locale) {
    const locale_t loaded = ::newlocale(LC_CTYPE_MASK, locale.c_str(), nullptr);
    if (loaded == nullptr)
        return false;
    const bool utf8 = std::string_view(::nl_langinfo_l(CODESET, loaded)) == "UTF-8";
    ::freelocale(loaded);
    return utf8;
}

/// ru_RU.UTF-8 for ru_RU.KOI8-R or ru_RU@old where the system has it; else the C library's own C.UTF-8.
std::string utf8_form(const std::string& locale) {
    const std::string same_language = locale.substr(0, locale.find_first_of(".@")) + ".UTF-8";
    return is_utf8(same_language) ? same_language : "C.UTF-8";
}

} // namespace

void decode_file_names_as_utf8(Environment& environment) {
    const std::string current = character_type(environment);
    if (is_utf8(current))
        return;
    if (const auto all = setting(environment, "LC_ALL")) {
        // LC_ALL outranks a variable of the character type. It gives way to one for each category, which say the same.
        for (const char* category : other_categories)
            environment[category] = *all;
        environment.erase("LC_ALL");
    }
    environment["LC_CTYPE"] = utf8_form(current);
}

} // namespace platform
