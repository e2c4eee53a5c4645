#pragma once

#include "game/launch/plan.h"
#include "support/files.h"
#include "support/results.h"

#include <fmt/format.h>

namespace game::launch {

/// A small installed client whose version documents a test may change. Its folder has an awkward name on purpose.
struct HandmadeClient {
    static constexpr std::string_view awkward_folder = "my \"games\": 100%";

    explicit HandmadeClient(std::string_view folder = awkward_folder) : store(temp / folder) {}

    support::TempDir temp;
    profile::Store store;
    fs::path folder = store.profile_dir() / "installations/one";
    fs::path loader_jar = folder / "libraries/cpw/loader/2/loader-2.jar";

    profile::GameProfile profile{.installation = profile::Installation{.directory = "installations/one",
                                                                       .minecraft = "1.21.1",
                                                                       .version_id = "neoforge-21.1.7",
                                                                       .java = JAVA_EXECUTABLE,
                                                                       .assets_index = "17"}};

    std::string minecraft = R"({
        "libraries": [)" + library("org", "shared", "1") +
                            R"(],
        "arguments": {
            "jvm": [{"rules": [{"action": "allow", "os": {"name": "windows"}}], "value": "-Dwindows"},
                    "-Djava.library.path=${natives_directory}", "-cp", "${classpath}"],
            "game": ["--username", "${auth_player_name}", "--uuid", "${auth_uuid}", "--version", "${version_name}",
                     "--gameDir", "${game_directory}", "--assetsDir", "${assets_root}", "--accessToken", "${auth_access_token}"]},
        "logging": {"client": {"argument": "-Dlog=${path}", "file": {"id": "client.xml"}}}})";

    std::string neoforge = R"({
        "id": "neoforge-21.1.7", "inheritsFrom": "1.21.1", "mainClass": "cpw.mods.bootstraplauncher.BootstrapLauncher",
        "libraries": [)" + library("org", "shared", "1") +
                           "," + library("cpw", "loader", "2") + R"(],
        "arguments": {"jvm": ["-DlibraryDirectory=${library_directory}"], "game": ["--launchTarget", "forgeclient"]}})";

    std::string library(std::string_view group, std::string_view name, std::string_view version) const {
        const std::string path = fmt::format("{0}/{1}/{2}/{1}-{2}.jar", group, name, version);
        support::write_file(folder / "libraries" / path, "");
        return fmt::format(R"({{"name": "{}:{}:{}", "downloads": {{"artifact": {{"path": "{}", "size": 0,
                               "url": "https://libraries.minecraft.net/{}", "sha1": "{:0<40}"}}}}}})",
                           group, name, version, path, path, "");
    }

    Result<LaunchPlan> plan(int ram_gb = 2) const {
        support::write_file(folder / "versions/1.21.1/1.21.1.json", minecraft);
        support::write_file(folder / "versions/neoforge-21.1.7/neoforge-21.1.7.json", neoforge);
        return resolve_plan(store, profile, ram_gb);
    }
};

} // namespace game::launch
