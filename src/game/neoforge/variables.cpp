#include "game/neoforge/variables.h"

#include "game/files.h"
#include "game/metadata/document.h"
#include "game/metadata/libraries.h"
#include "game/profile/record.h"

namespace game::neoforge {

namespace {

/// Ends variables that refer to each other in a circle.
constexpr int max_depth = 8;

std::optional<std::string_view> bracketed(std::string_view text) {
    if (!text.starts_with('[') || !text.ends_with(']'))
        return std::nullopt;
    return text.substr(1, text.size() - 2);
}

std::string_view without_apostrophes(std::string_view text) {
    while (text.starts_with('\''))
        text.remove_prefix(1);
    while (text.ends_with('\''))
        text.remove_suffix(1);
    return text;
}

} // namespace

Result<Variables> Variables::of(const Installer& installer, const fs::path& installation) {
    const auto root = TRY(files::canonical_path(installation));
    const auto installer_path = TRY(files::canonical_path(installer.installer_path));
    const auto client_jar = TRY(metadata::client_jar_path(root, profile::minecraft_version));
    Variables variables(root);
    variables.values_ = {{"ROOT", {files::java_path(root)}},
                         {"INSTALLER", {files::java_path(installer_path)}},
                         {"LIBRARY_DIR", {files::java_path(root / "libraries")}},
                         {"SIDE", {"client"}},
                         {"MINECRAFT_VERSION", {std::string(profile::minecraft_version)}},
                         {"MINECRAFT_JAR", {files::java_path(client_jar)}}};

    const json::Object* data = installer.install_profile["data"].as_object();
    if (!data)
        return invalid("Нет данных клиентского установщика.");
    for (const auto& [name, sides] : *data) {
        const auto definition = sides["client"].as_string();
        if (!definition)
            return invalid("Нет клиентской переменной установщика.");
        variables.values_[name] = TRY(variables.evaluate(*definition));
    }
    return variables;
}

std::optional<std::string> Variables::find(std::string_view name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? std::nullopt : std::optional(found->second.text);
}

Result<std::string> Variables::resolve(std::string_view argument) const {
    if (const auto coordinate = bracketed(argument)) {
        const auto path = TRY(library_path(*coordinate));
        return files::java_path(path);
    }
    std::string result;
    if (!expand(argument, 0, result))
        return invalid("Неизвестная переменная установщика: {}", result);
    return result;
}

Result<fs::path> Variables::library_path(std::string_view coordinate) const {
    const auto relative = TRY(metadata::maven_path(coordinate));
    return files::safe_join(root_ / "libraries", relative);
}

Result<Variables::Value> Variables::evaluate(std::string_view definition) {
    if (definition.starts_with('/')) {
        const auto path = TRY(files::safe_join(root_ / "processor-data", entry_name(definition)));
        embedded_files_.emplace(entry_name(definition), path);
        return Value{files::java_path(path)};
    }
    if (const auto coordinate = bracketed(definition)) {
        const auto path = TRY(library_path(*coordinate));
        return Value{files::java_path(path)};
    }
    return Value{.text = std::string(without_apostrophes(definition)), .is_template = true};
}

bool Variables::expand(std::string_view text, int depth, std::string& result) const {
    bool complete = true;
    for (auto open = text.find('{'); open != std::string_view::npos; open = text.find('{')) {
        result.append(text.substr(0, open));
        text.remove_prefix(open + 1);
        const auto close = text.find('}');
        const auto found = close == std::string_view::npos ? values_.end() : values_.find(text.substr(0, close));
        if (found == values_.end() || depth == max_depth) {
            result += '{';
            complete = false;
            continue;
        }
        text.remove_prefix(close + 1);
        if (!found->second.is_template)
            result.append(found->second.text);
        else if (!expand(found->second.text, depth + 1, result))
            complete = false;
    }
    result.append(text);
    return complete;
}

} // namespace game::neoforge
