#include "game/launch/plan.h"

#include "base/deployment.h"
#include "game/client_defaults/seed.h"
#include "game/diagnostics.h"
#include "game/files.h"
#include "game/install/check.h"
#include "game/launch/arguments.h"
#include "game/metadata/libraries.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::launch {

namespace {

constexpr std::string_view loader_main_class = "cpw.mods.bootstraplauncher.BootstrapLauncher";
constexpr std::string_view bootstrap_main_class = "dev.tavrel.auth.bootstrap.LaunchBootstrap";

std::uint8_t heap_gb(int requested) {
    return static_cast<std::uint8_t>(std::clamp(requested, 2, 16));
}

/// An installation with its two version documents.
struct Client {
    const profile::Installation& installation;
    fs::path folder;
    json::Value minecraft;
    json::Value neoforge;
};

Result<json::Value> read_document(const fs::path& folder, std::string_view id) {
    const fs::path path = TRY(metadata::document_path(folder, id));
    return files::read_json_limited(path);
}

Result<Client> read_client(const profile::Store& store, const profile::Installation& installation) {
    fs::path folder = TRY(store.installation_dir(installation));
    json::Value minecraft = TRY(read_document(folder, installation.minecraft));
    json::Value neoforge = TRY(read_document(folder, installation.version_id));
    if (neoforge["inheritsFrom"].as_string() != installation.minecraft ||
        neoforge["id"].as_string() != installation.version_id)
        return invalid("Неверное наследование версии NeoForge.");
    return Client{installation, std::move(folder), std::move(minecraft), std::move(neoforge)};
}

Result<std::vector<fs::path>> class_path(const Client& client) {
    const json::Array merged = TRY(metadata::merged_libraries(client.minecraft, client.neoforge));
    const auto libraries = TRY(metadata::library_jobs(merged, client.folder / "libraries"));
    std::vector<fs::path> paths;
    for (const auto& job : libraries.jobs) {
        if (!files::is_file(job.target))
            return invalid("В classpath отсутствует библиотека.");
        if (std::ranges::find(paths, job.target) == paths.end())
            paths.push_back(job.target);
    }
    return paths;
}

Result<std::string> main_class(const Client& client) {
    std::string name = TRY(metadata::string(client.neoforge, "mainClass"));
    if (name != loader_main_class)
        return invalid("Неожиданный главный класс NeoForge.");
    return name;
}

Result<metadata::Variables> launch_variables(const profile::Store& store, const Client& client,
                                             const std::vector<fs::path>& libraries) {
    const auto from_game_dir = [&](const fs::path& path) { return jvm_path(store.root(), store.game_dir(), path); };
    const std::string natives_directory = TRY(from_game_dir(client.folder / "natives"));
    const std::string library_directory = TRY(from_game_dir(client.folder / "libraries"));
    std::string classpath;
    for (const fs::path& library : libraries) {
        const std::string entry = TRY(from_game_dir(library));
        classpath += classpath.empty() ? entry : ":" + entry;
    }
    return metadata::Variables{
        {"natives_directory", natives_directory},
        {"library_directory", library_directory},
        {"classpath_separator", ":"},
        {"classpath", classpath},
        {"launcher_name", "TavrelLauncher"},
        {"launcher_version", std::string(deployment::launcher_version)},
        {"version_name", client.installation.version_id},
        {"version_type", "release"},
        {"game_directory", files::java_path(store.game_dir())},
        {"assets_root", files::java_path(store.assets_dir())},
        {"assets_index_name", client.installation.assets_index},
    };
}

/// The arguments that both documents have in the list `name`.
Result<std::vector<metadata::Template>> arguments_of(const Client& client, std::string_view name,
                                                     const metadata::Variables& variables) {
    std::vector<metadata::Template> arguments;
    for (const json::Value* document : {&client.minecraft, &client.neoforge}) {
        const auto values = TRY(metadata::argument_values(*document, name));
        for (const std::string& value : values) {
            metadata::Template argument = TRY(static_argument(value, variables));
            arguments.push_back(std::move(argument));
        }
    }
    return arguments;
}

Result<void> add_logging(std::vector<std::string>& jvm_arguments, const Client& client, metadata::Variables variables) {
    const json::Value& logging = client.minecraft["logging"]["client"];
    if (logging.is_null())
        return {};
    const std::string id = TRY(metadata::string(logging["file"], "id"));
    const fs::path configuration = TRY(files::safe_join(client.folder, "log_configs/" + id));
    std::string location = TRY(logging_location(configuration));
    variables.emplace("path", std::move(location));

    const std::string pattern = TRY(metadata::string(logging, "argument"));
    const metadata::Template argument = TRY(static_argument(pattern, variables));
    jvm_arguments.push_back(argument.text());
    return {};
}

} // namespace

Result<LaunchPlan> build_plan(const install::Manager& manager, int ram_gb, const Cancel& cancel,
                              const download::ProgressCallback& progress) {
    const auto profile = TRY(install::check_files(manager, cancel, progress));
    progress({.title = "Подготовка параметров запуска"});
    diagnostics::record(manager, "launch.parameters", json::Object{{"ram_gb", heap_gb(ram_gb)}});

    LaunchPlan plan = TRY(resolve_plan(manager, profile, ram_gb));
    TRY(write_plan(manager, plan));
    diagnostics::record(manager, "launch.plan.ready",
                        json::Object{{"java", files::java_path(plan.java)},
                                     {"working_directory", files::java_path(plan.working_directory)},
                                     {"classpath_entries", plan.classpath.size()},
                                     {"main_class", plan.main_class}});
    client_defaults::seed_client_defaults(manager);
    return plan;
}

Result<LaunchPlan> resolve_plan(const profile::Store& store, const profile::GameProfile& profile, int ram_gb) {
    if (!profile.installation)
        return invalid("Клиент не установлен.");
    const Client client = TRY(read_client(store, *profile.installation));

    LaunchPlan plan{.java = profile.java_override.value_or(client.installation.java),
                    .working_directory = store.game_dir(),
                    .ram_gb = heap_gb(ram_gb)};
    plan.classpath = TRY(class_path(client));
    plan.main_class = TRY(main_class(client));
    plan.jvm_arguments = {fmt::format("-Xmx{}G", plan.ram_gb), "-Xms512M", "-Dfile.encoding=UTF-8"};

    const auto variables = TRY(launch_variables(store, client, plan.classpath));
    for (const metadata::Template& argument : TRY(arguments_of(client, "jvm", variables)))
        plan.jvm_arguments.push_back(argument.text());
    plan.game_arguments = TRY(arguments_of(client, "game", variables));
    TRY(add_logging(plan.jvm_arguments, client, variables));
    return plan;
}

Result<void> route_through_bootstrap(LaunchPlan& plan, const profile::Store& store, const fs::path& bootstrap,
                                     const std::string& address) {
    const std::string entry = TRY(jvm_path(store.root(), plan.working_directory, bootstrap));
    TRY(prepend_bootstrap(plan.jvm_arguments, entry));
    plan.classpath.insert(plan.classpath.begin(), bootstrap);
    plan.main_class = bootstrap_main_class;
    plan.game_arguments.push_back(metadata::Template::plain("--quickPlayMultiplayer"));
    plan.game_arguments.push_back(metadata::Template::plain(address));
    return {};
}

Result<void> write_plan(const profile::Store& store, const LaunchPlan& plan) {
    return files::write_json(store.logs_dir() / "launch-plan.json", plan);
}

} // namespace game::launch
