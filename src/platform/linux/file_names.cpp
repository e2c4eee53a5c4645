#include "platform/file_names.h"

#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include <iconv.h>
#include <langinfo.h>
#include <libintl.h>
#include <locale.h>

namespace platform {
namespace {

/// Every category but the character type, by the variables that name them.
constexpr std::array other_categories{
    "LC_ADDRESS", "LC_COLLATE", "LC_IDENTIFICATION", "LC_MEASUREMENT", "LC_MESSAGES", "LC_MONETARY",
    "LC_NAME",    "LC_NUMERIC", "LC_PAPER",          "LC_TELEPHONE",   "LC_TIME"};

/// Every variable that names a locale, with the categories that the C library loads from it.
constexpr std::array<std::pair<const char*, int>, 14> locale_variables{{
    {"LC_ALL", LC_ALL_MASK},
    {"LANG", LC_ALL_MASK},
    {"LC_CTYPE", LC_CTYPE_MASK},
    {"LC_ADDRESS", LC_ADDRESS_MASK},
    {"LC_COLLATE", LC_COLLATE_MASK},
    {"LC_IDENTIFICATION", LC_IDENTIFICATION_MASK},
    {"LC_MEASUREMENT", LC_MEASUREMENT_MASK},
    {"LC_MESSAGES", LC_MESSAGES_MASK},
    {"LC_MONETARY", LC_MONETARY_MASK},
    {"LC_NAME", LC_NAME_MASK},
    {"LC_NUMERIC", LC_NUMERIC_MASK},
    {"LC_PAPER", LC_PAPER_MASK},
    {"LC_TELEPHONE", LC_TELEPHONE_MASK},
    {"LC_TIME", LC_TIME_MASK},
}};

/// The C library takes an empty variable for an absent one.
std::optional<std::string> setting(const Environment& environment, const std::string& name) {
    const auto found = environment.find(name);
    return found == environment.end() || found->second.empty() ? std::nullopt : std::optional(found->second);
}

/// The locale that the C library of a child with `environment` gives one category, read as it reads it.
std::string category_locale(const Environment& environment, const char* category) {
    for (const char* name : {"LC_ALL", category, "LANG"})
        if (const auto value = setting(environment, name))
            return *value;
    return "C";
}

std::string character_type(const Environment& environment) {
    return category_locale(environment, "LC_CTYPE");
}

/// Whether the system has the categories `mask` of the locale.
bool is_installed(const std::string& locale, int mask) {
    const locale_t loaded = ::newlocale(mask, locale.c_str(), nullptr);
    if (loaded == nullptr)
        return false;
    ::freelocale(loaded);
    return true;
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

/// A single variable that names a locale the system lacks, such as the LANG that a terminal of another computer
/// passes on, makes the C library set no category at all: the child stays in the POSIX locale, with its file names in
/// ASCII. Each such variable names the UTF-8 form of its language instead, or C.UTF-8; the ones that work stay.
void replace_missing_locales(Environment& environment) {
    for (const auto& [name, mask] : locale_variables)
        if (const auto value = setting(environment, name); value && !is_installed(*value, mask))
            environment[name] = utf8_form(*value);
}

/// The whole locale that a child with `environment` sets from it. As setlocale(LC_ALL, "") does, it is the POSIX one
/// when a single category cannot be loaded.
locale_t child_locale(const Environment& environment) {
    locale_t loaded = ::newlocale(LC_ALL_MASK, "C", nullptr);
    for (const auto& [name, mask] : locale_variables) {
        if (mask == LC_ALL_MASK || loaded == nullptr)
            continue;
        const locale_t with_category = ::newlocale(mask, category_locale(environment, name).c_str(), loaded);
        if (with_category == nullptr) {
            ::freelocale(loaded);
            return ::newlocale(LC_ALL_MASK, "C", nullptr);
        }
        loaded = with_category;
    }
    return loaded;
}

/// The C library writes the words of its catalog in the character set of the character type, but keeps each
/// translation that it has found under the name of the messages locale alone: once it has given the words for an error
/// in one character set, it gives the same bytes to every later question with that messages locale, whatever
/// character set it names. Bound to UTF-8, the words are UTF-8 in every locale, and so is each translation it keeps.
void words_in_utf8() {
    [[maybe_unused]] static const char* const bound = ::bind_textdomain_codeset("libc", "UTF-8");
}

/// Bound as the launcher starts, so that the words that libraries take from the C library are UTF-8 too.
[[maybe_unused]] const bool bound_at_start = (words_in_utf8(), true);

/// `text`, which is UTF-8, in the character set `codeset`, as the C library converts its words; as it is when that
/// cannot be done.
std::string converted(const std::string& text, const char* codeset) {
    if (std::string_view(codeset) == "UTF-8")
        return text;
    const iconv_t conversion = ::iconv_open((std::string(codeset) + "//TRANSLIT").c_str(), "UTF-8");
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open tells its failure by this value.
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return text;
    std::string result(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    char* out = result.data();
    std::size_t in_left = text.size(), out_left = result.size();
    const bool done = ::iconv(conversion, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1);
    ::iconv_close(conversion);
    if (!done)
        return text;
    result.resize(result.size() - out_left);
    return result;
}

} // namespace

std::string error_text(std::error_code error) {
    words_in_utf8();
    return error.message();
}

std::string error_text(int error) {
    return error_text(std::error_code(error, std::generic_category()));
}

std::string child_error_text(const Environment& environment, int error) {
    // The C library translates by the language of the messages, or by the list in LANGUAGE, which it reads from this
    // process's own environment as the child does from the one it inherits, and writes in the character set of the
    // character type.
    const locale_t locale = child_locale(environment);
    if (locale == nullptr)
        return std::strerror(error);
    words_in_utf8();
    std::string text = converted(::strerror_l(error, locale), ::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return text;
}

void decode_file_names_as_utf8(Environment& environment) {
    replace_missing_locales(environment);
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
