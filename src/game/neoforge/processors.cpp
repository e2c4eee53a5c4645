#include "game/neoforge/processors.h"

#include "base/text.h"
#include "game/files.h"
#include "game/java/supervisor.h"
#include "game/metadata/document.h"
#include "game/metadata/libraries.h"
#include "game/neoforge/variables.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace game::neoforge {

namespace {

constexpr std::uint64_t max_embedded_bytes = 64 * files::mebibyte;
constexpr std::size_t max_manifest_bytes = 128 << 10;
constexpr std::chrono::seconds processor_time_limit{900};

/// The start of a JAR's manifest, with continued lines joined.
Result<std::string> read_manifest(const fs::path& path) {
    const auto jar = TRY(ZipReader::open(path));
    const auto entry = TRY(required_entry(jar, "META-INF/MANIFEST.MF"));
    std::string text;
    const auto keep_start = [&](std::string_view piece) -> Result<void> {
        text.append(piece.substr(0, max_manifest_bytes - text.size()));
        return {};
    };
    TRY(jar.stream(entry, keep_start));
    if (!base::text::is_utf8(text))
        return std::unexpected(std::make_error_code(std::errc::illegal_byte_sequence));
    return base::text::replace_all(base::text::replace_all(text, "\r\n ", ""), "\n ", "");
}

/// Anything else could be taken for an option of the JVM.
bool is_class_name(std::string_view name) {
    return !name.empty() && !base::text::is_digit(name.front()) && name.front() != '.' &&
           std::ranges::all_of(name,
                               [](char c) { return base::text::is_alnum(c) || c == '_' || c == '$' || c == '.'; });
}

Result<void> unpack_embedded_files(const Installer& installer, const Variables& variables) {
    const auto jar = TRY(ZipReader::open(installer.installer_path));
    for (const auto& [name, target] : variables.embedded_files()) {
        const auto entry = TRY(required_entry(jar, name));
        if (entry.size > max_embedded_bytes)
            return invalid("Слишком большой ресурс установщика.");
        const auto bytes = TRY(jar.read(entry, max_embedded_bytes));
        TRY(files::atomic_bytes(target, bytes));
    }
    return {};
}

bool serves_client(const json::Value& processor) {
    const json::Value* sides = processor.as_object() ? processor.as_object()->find("sides") : nullptr;
    return !sides || std::ranges::any_of(sides->items(), [](const auto& side) { return side.as_string() == "client"; });
}

Result<std::vector<std::string>> arguments_of(const json::Value& processor, const Variables& variables) {
    if (!processor["args"].as_array())
        return invalid("Нет аргументов процессора.");
    std::vector<std::string> arguments;
    for (const auto& argument : processor["args"].items()) {
        const auto text = argument.as_string();
        if (!text)
            return invalid("Некорректный аргумент процессора.");
        auto resolved = TRY(variables.resolve(*text));
        arguments.push_back(std::move(resolved));
    }
    return arguments;
}

/// The processor's own JAR comes first.
Result<std::vector<fs::path>> classpath_of(const json::Value& processor, const Variables& variables) {
    const auto own_coordinate = TRY(metadata::string(processor, "jar"));
    const auto own_jar = TRY(variables.library_path(own_coordinate));
    if (!processor["classpath"].as_array())
        return invalid("Нет classpath процессора.");

    std::vector<fs::path> classpath{own_jar};
    for (const auto& library : processor["classpath"].items()) {
        const auto coordinate = library.as_string();
        if (!coordinate)
            return invalid("Некорректный classpath процессора.");
        auto path = TRY(variables.library_path(*coordinate));
        if (std::ranges::find(classpath, path) == classpath.end())
            classpath.push_back(std::move(path));
    }
    if (!std::ranges::all_of(classpath, files::is_file))
        return invalid("Не установлена библиотека процессора NeoForge.");
    return classpath;
}

Result<std::vector<std::string>> command_line(const json::Value& processor, const Variables& variables,
                                              const std::vector<std::string>& arguments) {
    const auto jars = TRY(classpath_of(processor, variables));
    const auto entry_point = TRY(main_class(jars.front()));
    std::string classpath;
    for (const auto& jar : jars)
        classpath += (classpath.empty() ? "" : ":") + files::java_path(jar);

    std::vector<std::string> line{
        "-Xmx1024M", "-XX:ActiveProcessorCount=4", "-Djava.awt.headless=true", "-cp", classpath, entry_point};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}

bool downloads_mappings(const std::vector<std::string>& arguments) {
    constexpr std::array<std::string_view, 2> task{"--task", "DOWNLOAD_MOJMAPS"};
    return std::search(arguments.begin(), arguments.end(), task.begin(), task.end()) != arguments.end();
}

Result<ZipReader> open_product(const Variables& variables, std::string_view name) {
    const auto path = variables.find(name);
    if (!path)
        return invalid("Не задан выход клиентского процессора.");
    auto jar = TRY(ZipReader::open(*path));
    if (jar.entries().empty())
        return invalid("Не создан обязательный клиентский JAR NeoForge.");
    return jar;
}

Result<void> check_products(const Variables& variables) {
    const auto patched = TRY(open_product(variables, "PATCHED"));
    TRY(open_product(variables, "MC_EXTRA"));
    if (!patched.find("net/minecraft/client/main/Main.class"))
        return invalid("В обработанном JAR отсутствует главный класс Minecraft.");
    return {};
}

/// What all the steps of one run share.
struct Steps {
    const Installer& installer;
    const json::Value& game_document;
    const Workplace& place;
    const Variables& variables;
    const Cancel& cancel;
    const download::ProgressCallback& progress;

    Result<void> run_all() const {
        auto processors = installer.install_profile["processors"].items();
        std::erase_if(processors, std::not_fn(serves_client));
        for (std::size_t done = 0; done < processors.size(); ++done) {
            TRY(cancel.check());
            TRY(run(processors[done], done, processors.size()));
        }
        return {};
    }

    Result<void> run(const json::Value& processor, std::size_t done, std::size_t total) const {
        const auto title = fmt::format("NeoForge: обработка {}/{}", done + 1, total);
        progress({.total_bytes = total, .title = title, .done_bytes = done, .done_files = done, .total_files = total});

        const auto arguments = TRY(arguments_of(processor, variables));
        if (downloads_mappings(arguments))
            return verify_mappings();

        auto line = TRY(command_line(processor, variables, arguments));
        const java::LoggedRun job{.java = place.java,
                                  .arguments = std::move(line),
                                  .working_folder = place.installation,
                                  .log = place.logs /
                                         fmt::format("neoforge-{}-step-{}.log", installer.neoforge_version, done + 1),
                                  .time_limit = processor_time_limit};
        return java::run_logged(job, cancel, [&](std::string output) {
            progress({.title = title, .detail = std::move(output), .done_files = done, .total_files = total});
        });
    }

    /// Stands in for the processor that would download the mappings past the launcher's own checks.
    Result<void> verify_mappings() const {
        const auto job = TRY(mappings_job(installer, place.installation, game_document));
        const bool intact = TRY(job.checksum.verify(job.target, cancel));
        if (!intact)
            return fail(ErrorKind::Integrity, "Не проверены официальные Mojang mappings.");
        return {};
    }
};

} // namespace

Result<download::Job> mappings_job(const Installer& installer, const fs::path& installation,
                                   const json::Value& game_document) {
    const auto variables = TRY(Variables::of(installer, installation));
    const auto target = variables.find("MOJMAPS");
    if (!target)
        return invalid("Не задан путь Mojang mappings.");
    const auto mappings = TRY(metadata::artifact(game_document["downloads"]["client_mappings"]));
    return mappings.job(*target);
}

Result<std::string> main_class(const fs::path& jar) {
    constexpr std::string_view key = "Main-Class:";
    const auto manifest = TRY(read_manifest(jar));
    for (const auto line : base::text::split(manifest, '\n')) {
        if (!line.starts_with(key))
            continue;
        const auto name = base::text::trim(line.substr(key.size()));
        if (!is_class_name(name))
            return invalid("Некорректный Main-Class процессора.");
        return std::string(name);
    }
    return invalid("У процессора не задан Main-Class.");
}

Result<void> run_processors(const Installer& installer, const json::Value& game_document, const Workplace& place,
                            const Cancel& cancel, const download::ProgressCallback& progress) {
    const auto variables = TRY(Variables::of(installer, place.installation));
    TRY(unpack_embedded_files(installer, variables));
    const Steps steps{installer, game_document, place, variables, cancel, progress};
    TRY(steps.run_all());
    TRY(check_products(variables));

    const auto id = TRY(metadata::string(installer.version_json, "id"));
    const auto document = TRY(metadata::document_path(place.installation, id));
    return files::write_json(document, installer.version_json);
}

} // namespace game::neoforge
