#include "sandbox/services/loader_repository.h"

#include "base/deployment.h"
#include "base/digest.h"
#include "base/embedded.h"
#include "base/text.h"
#include "sandbox/archives.h"
#include "sandbox/services/artifacts.h"

#include <fmt/format.h>

namespace sandbox {

namespace {

constexpr std::string_view repository_url = "https://maven.neoforged.net/releases";

constexpr std::string_view version_template =
    R"({
    "id": "neoforge-@VERSION@",
    "type": "release",
    "inheritsFrom": "1.21.1",
    "mainClass": "cpw.mods.bootstraplauncher.BootstrapLauncher",
    "arguments": {
        "game": [
            "--fml.neoForgeVersion", "@VERSION@", "--fml.mcVersion", "1.21.1", "--launchTarget", "forgeclient"
        ],
        "jvm": [
            "-Djava.net.preferIPv6Addresses=system",
            "-DignoreList=client-extra,${version_name}.jar",
            "-DlibraryDirectory=${library_directory}",
            "-p", "${library_directory}/cpw/mods/bootstraplauncher/2.0.2/bootstraplauncher-2.0.2.jar)"
    "${classpath_separator}${library_directory}/cpw/mods/securejarhandler/3.0.8/securejarhandler-3.0.8.jar"
    R"(${classpath_separator}${library_directory}/org/ow2/asm/asm/9.7/asm-9.7.jar",
            "--add-modules", "ALL-MODULE-PATH",
            "--add-opens", "java.base/java.util.jar=cpw.mods.securejarhandler"
        ]
    }
})";

// The stand-in processor fails on the server's task and on the download of the mappings: neither may reach it.
constexpr std::string_view install_profile_template = R"({
    "spec": 1,
    "version": "neoforge-@VERSION@",
    "minecraft": "1.21.1",
    "json": "/version.json",
    "data": {
        "BINPATCH": {"client": "/data/client.lzma", "server": "/data/server.lzma"},
        "MCP_VERSION": {"client": "'1.21.1'", "server": "'1.21.1'"},
        "MC_EXTRA": {"client": "[net.minecraft:client:1.21.1:extra]", "server": "[net.minecraft:server:1.21.1:extra]"},
        "MC_SLIM": {"client": "[net.minecraft:client:1.21.1:slim]", "server": "[net.minecraft:server:1.21.1:slim]"},
        "MOJMAPS": {"client": "[net.minecraft:client:1.21.1:mappings@txt]",
                    "server": "[net.minecraft:server:1.21.1:mappings@txt]"},
        "PATCHED": {"client": "[net.neoforged:neoforge:@VERSION@:client]",
                    "server": "[net.neoforged:neoforge:@VERSION@:server]"}
    },
    "processors": [
        {"sides": ["server"], "jar": "dev.tavrel.sandbox:processor:1.0", "classpath": [],
         "args": ["--task", "EXTRACT_FILES", "--archive", "{INSTALLER}", "--to", "{ROOT}/run.sh"]},
        {"jar": "dev.tavrel.sandbox:processor:1.0", "classpath": [],
         "args": ["--task", "DOWNLOAD_MOJMAPS", "--side", "{SIDE}", "--output", "{MOJMAPS}"]},
        {"sides": ["client"], "jar": "dev.tavrel.sandbox:processor:1.0",
         "classpath": ["dev.tavrel.sandbox:processor:1.0@jar", "org.ow2.asm:asm:9.7@jar"],
         "args": ["--task", "SPLIT", "--input", "{MINECRAFT_JAR}", "--slim", "{MC_SLIM}", "--extra", "{MC_EXTRA}",
                  "--srg", "{MOJMAPS}"]},
        {"jar": "dev.tavrel.sandbox:processor:1.0", "classpath": [],
         "args": ["--task", "PATCH", "--clean", "[net.minecraft:client:1.21.1:slim]", "--output", "{PATCHED}",
                  "--apply", "{BINPATCH}"]}
    ]
})";

json::Object document(std::string_view text, std::string_view version, json::Array libraries) {
    auto members = *json_literal(base::text::replace_all(text, "@VERSION@", version)).as_object();
    members.set("libraries", std::move(libraries));
    return members;
}

} // namespace

LoaderRepository::LoaderRepository(Sandbox& box)
    : box_(box), listed_{"21.0.167", "21.10.900", "21.1.900-beta", "21.1.77"} {
    release(version);
}

void LoaderRepository::release(std::string_view released, const Edit& edit) {
    const auto library = [&](std::string_view coordinate, std::string jar) {
        return publish_library(box_, repository_url, coordinate, std::move(jar));
    };
    // Listed by both documents, and newer than the game's own.
    const auto shared = library("org.ow2.asm:asm:9.7", empty_jar("org.objectweb.asm"));
    const auto version_json =
        document(version_template, released,
                 {library("cpw.mods:bootstraplauncher:2.0.2", std::string(base::embedded("sandbox/game.jar"))),
                  library("cpw.mods:securejarhandler:3.0.8", empty_jar("cpw.mods.securejarhandler")), shared});
    auto install_profile = document(
        install_profile_template, released,
        {library("dev.tavrel.sandbox:processor:1.0", std::string(base::embedded("sandbox/processor.jar"))),
         library(fmt::format("net.neoforged:neoforge:{}:universal", released), empty_jar("neoforge")), shared});
    if (edit)
        edit(install_profile);

    auto installer = make_zip({{"install_profile.json", json::pretty(install_profile)},
                               {"version.json", json::pretty(version_json)},
                               {"data/client.lzma", noise(released, 1024)}});
    box_.serve(installer_url(released) + ".sha256", base::sha256(installer), "text/plain");
    box_.serve(installer_url(released), std::move(installer));

    listed_.emplace(listed_.begin(), released);
    std::string listing = "<metadata>\n  <versioning>\n    <versions>\n";
    for (const auto& listed : listed_)
        listing += fmt::format("      <version>{}</version>\n", listed);
    listing += "    </versions>\n  </versioning>\n</metadata>\n";
    box_.serve(fmt::format("{}/maven-metadata.xml", deployment::neoforge_url), std::move(listing), "application/xml");
}

std::string LoaderRepository::installer_url(std::string_view released) {
    return fmt::format("{0}/{1}/neoforge-{1}-installer.jar", deployment::neoforge_url, released);
}

} // namespace sandbox
