#include "game/metadata/libraries.h"

#include "base/text.h"
#include "game/files.h"
#include "game/metadata/document.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::metadata {

namespace {

/// A Maven coordinate taken apart but not yet judged.
struct Coordinate {
    std::vector<std::string_view> parts;
    std::string_view extension;

    explicit Coordinate(std::string_view text) {
        const auto at = text.find('@');
        parts = base::text::split(text.substr(0, at), ':');
        extension = at == std::string_view::npos ? "jar" : text.substr(at + 1);
    }

    std::string_view group() const { return part(0); }
    std::string_view name() const { return part(1); }
    std::string_view version() const { return part(2); }
    std::string_view classifier() const { return part(3); }

private:
    std::string_view part(std::size_t index) const { return index < parts.size() ? parts[index] : ""; }
};

bool is_plain(std::string_view text) {
    return !text.empty() && text.find_first_of("/\\:") == std::string_view::npos;
}

bool is_well_formed(const Coordinate& coordinate) {
    return (coordinate.parts.size() == 3 || coordinate.parts.size() == 4) && is_plain(coordinate.extension) &&
           std::ranges::all_of(coordinate.parts, [](auto part) { return is_plain(part) && part != ".."; });
}

bool is_our_native(std::string_view name) {
    return name.ends_with(":natives-macos-arm64");
}

Result<void> add_main_artifact(const json::Value& library, std::string_view name, const fs::path& folder,
                               Libraries& found) {
    const json::Value& description = library["downloads"]["artifact"];
    if (description.is_null())
        return {};
    const auto file = TRY(artifact(description));
    const auto relative = TRY(file.path && !file.path->empty() ? *file.path : maven_path(name));
    const auto target = TRY(files::safe_join(folder, relative));
    if (!file.url.empty())
        found.jobs.push_back(file.job(target));
    if (is_our_native(name))
        found.natives.push_back(target);
    return {};
}

/// The older way of naming natives: one library with a classifier for each system.
Result<void> add_classified_native(const json::Value& library, const fs::path& folder, Libraries& found) {
    const auto classifier = library["natives"]["osx"].as_string();
    if (!classifier)
        return {};
    const auto& description =
        library["downloads"]["classifiers"][base::text::replace_all(*classifier, "${arch}", "64")];
    if (!description.as_object())
        return invalid("Отсутствует native-библиотека для текущей платформы.");
    const auto file = TRY(artifact(description));
    const auto target = TRY(files::safe_join(folder, file.path.value_or("")));
    found.jobs.push_back(file.job(target));
    found.natives.push_back(target);
    return {};
}

} // namespace

download::Job Artifact::job(fs::path target) const {
    return {.url = url, .target = std::move(target), .checksum = download::Checksum::sha1(sha1), .size = size};
}

Result<Artifact> artifact(const json::Value& value) {
    auto file = TRY(json::from_value<Artifact>(value));
    TRY(download::Checksum::sha1(file.sha1).validate());
    return file;
}

Result<std::string> maven_path(std::string_view coordinate) {
    const Coordinate parsed(coordinate);
    if (!is_well_formed(parsed))
        return invalid("Некорректная координата Maven.");
    auto path =
        fmt::format("{0}/{1}/{2}/{1}-{2}{3}{4}.{5}", base::text::replace_all(parsed.group(), ".", "/"), parsed.name(),
                    parsed.version(), parsed.classifier().empty() ? "" : "-", parsed.classifier(), parsed.extension);
    TRY(files::relative_path(path));
    return path;
}

Result<Libraries> library_jobs(const json::Array& libraries, const fs::path& folder) {
    Libraries found;
    for (const auto& library : libraries) {
        if (!allowed(library))
            continue;
        const auto name = TRY(string(library, "name"));
        if (name.contains(":natives-") && !is_our_native(name))
            continue;
        TRY(add_main_artifact(library, name, folder, found));
        TRY(add_classified_native(library, folder, found));
    }
    std::ranges::sort(found.natives);
    found.natives.erase(std::ranges::unique(found.natives).begin(), found.natives.end());
    return found;
}

Result<Libraries> libraries(const json::Value& document, const fs::path& folder) {
    const json::Array* list = document["libraries"].as_array();
    if (!list)
        return invalid("Не найден список библиотек.");
    return library_jobs(*list, folder);
}

Result<json::Array> merged_libraries(const json::Value& base, const json::Value& overriding) {
    std::map<std::string, const json::Value*> latest;
    for (const json::Value* document : {&base, &overriding}) {
        for (const auto& library : (*document)["libraries"].items()) {
            const auto name = TRY(string(library, "name"));
            const Coordinate parsed(name);
            latest[fmt::format("{}:{}:{}@{}", parsed.group(), parsed.name(), parsed.classifier(), parsed.extension)] =
                &library;
        }
    }
    json::Array merged;
    for (const auto& [key, library] : latest)
        merged.push_back(*library);
    return merged;
}

} // namespace game::metadata
