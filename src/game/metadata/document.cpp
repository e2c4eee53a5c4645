#include "game/metadata/document.h"

#include "base/text.h"
#include "game/files.h"

#include <fmt/format.h>

#include <QRegularExpression>

#include <algorithm>

namespace game::metadata {

namespace {

constexpr std::size_t max_pattern_bytes = 511;

/// Whether the regular expression `pattern` matches the whole of `text`. A broken pattern matches nothing.
bool pattern_matches(std::string_view pattern, const char* text) {
    if (pattern.size() > max_pattern_bytes)
        return false;
    const QRegularExpression expression(QString::fromStdString(fmt::format("^(?:{})$", pattern)));
    return expression.isValid() && expression.match(text).hasMatch();
}

bool os_matches(const json::Value& os) {
    const auto name = os["name"].as_string();
    const auto arch = os["arch"].as_string();
    // The launcher does not tell the rules the system's version.
    const auto version = os["version"].as_string();
    return (!name || *name == "osx") && (!arch || pattern_matches(*arch, "aarch64")) &&
           (!version || pattern_matches(*version, ""));
}

/// Every optional feature is off in this launcher.
bool features_match(const json::Value& features) {
    const json::Object* wanted = features.as_object();
    return !wanted ||
           std::ranges::all_of(*wanted, [](const json::Member& feature) { return feature.second.as_bool() == false; });
}

Result<void> append_argument(const json::Value& value, std::vector<std::string>& arguments) {
    const auto text = value.as_string();
    if (!text)
        return invalid("Некорректный аргумент версии.");
    arguments.emplace_back(*text);
    return {};
}

Result<void> append_conditional(const json::Value& entry, std::vector<std::string>& arguments) {
    if (!allowed(entry))
        return {};
    const json::Value& value = entry["value"];
    if (!value.as_array())
        return append_argument(value, arguments);
    for (const auto& item : value.items())
        TRY(append_argument(item, arguments));
    return {};
}

} // namespace

Result<std::string> string(const json::Value& value, std::string_view key) {
    const auto text = value[key].as_string();
    if (!text)
        return invalid("В метаданных нет поля {}.", key);
    return std::string(*text);
}

bool allowed(const json::Value& entry) {
    const json::Value* rules = entry.as_object() ? entry.as_object()->find("rules") : nullptr;
    if (!rules)
        return true;
    bool decision = false;
    for (const auto& rule : rules->items())
        if (os_matches(rule["os"]) && features_match(rule["features"]))
            decision = rule["action"].as_string() == "allow";
    return decision;
}

Result<std::vector<std::string>> argument_values(const json::Value& document, std::string_view name) {
    std::vector<std::string> arguments;
    for (const auto& entry : document["arguments"][name].items()) {
        if (const auto text = entry.as_string())
            arguments.emplace_back(*text);
        else if (entry.as_object())
            TRY(append_conditional(entry, arguments));
    }
    return arguments;
}

Result<fs::path> document_path(const fs::path& installation, std::string_view id) {
    return files::safe_join(installation, fmt::format("versions/{0}/{0}.json", id));
}

Result<fs::path> client_jar_path(const fs::path& installation, std::string_view id) {
    return files::safe_join(installation, fmt::format("versions/{0}/{0}.jar", id));
}

} // namespace game::metadata
