#include "sandbox/services/game_publisher.h"

#include "base/deployment.h"
#include "base/digest.h"
#include "sandbox/archives.h"
#include "sandbox/services/artifacts.h"

#include <fmt/format.h>

namespace sandbox {

namespace {

constexpr std::string_view packages_url = "https://piston-meta.mojang.com/v1/packages";
constexpr std::string_view objects_url = "https://piston-data.mojang.com/v1/objects";

constexpr std::string_view arguments = R"({
    "game": [
        "--username", "${auth_player_name}", "--version", "${version_name}", "--gameDir", "${game_directory}",
        "--assetsDir", "${assets_root}", "--assetIndex", "${assets_index_name}", "--uuid", "${auth_uuid}",
        "--accessToken", "${auth_access_token}", "--clientId", "${clientid}", "--xuid", "${auth_xuid}",
        "--userType", "${user_type}", "--versionType", "${version_type}",
        {"rules": [{"action": "allow", "features": {"is_demo_user": true}}], "value": "--demo"},
        {"rules": [{"action": "allow", "features": {"has_custom_resolution": true}}],
         "value": ["--width", "${resolution_width}", "--height", "${resolution_height}"]}
    ],
    "jvm": [
        {"rules": [{"action": "allow", "os": {"name": "osx"}}], "value": ["-XstartOnFirstThread"]},
        {"rules": [{"action": "allow", "os": {"name": "windows"}}], "value": "-XX:HeapDumpPath=game.heapdump"},
        {"rules": [{"action": "allow", "os": {"arch": "x86"}}], "value": "-Xss1M"},
        "-Djava.library.path=${natives_directory}", "-Djna.tmpdir=${natives_directory}",
        "-Dminecraft.launcher.brand=${launcher_name}", "-Dminecraft.launcher.version=${launcher_version}",
        "-cp", "${classpath}"
    ]
})";

/// The publisher files things under their digests.
json::Object publish_under(Sandbox& box, std::string_view folder, std::string_view name, std::string bytes) {
    const auto url = fmt::format("{}/{}/{}", folder, base::sha1(bytes), name);
    return publish_artifact(box, url, std::move(bytes));
}

json::Object publish_natives(Sandbox& box, std::string_view system, std::string_view classifier, std::string file) {
    auto library = publish_library(
        box, GamePublisher::libraries_url, fmt::format("org.lwjgl:lwjgl:3.3.3:{}", classifier),
        make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}, {std::move(file), noise(classifier, 4096)}}));
    library.set("rules", json::Array{json::Object{{"action", "allow"}, {"os", json::Object{{"name", system}}}}});
    return library;
}

json::Array publish_libraries(Sandbox& box) {
    const auto plain = [&](std::string_view coordinate, std::string_view module) {
        return publish_library(box, GamePublisher::libraries_url, coordinate, empty_jar(module));
    };
    return {plain("com.google.code.gson:gson:2.10.1", "com.google.gson"),
            plain("org.ow2.asm:asm:9.3", "org.objectweb.asm"),
            plain("org.lwjgl:lwjgl:3.3.3", "org.lwjgl"),
            publish_natives(box, "linux", "natives-linux", "linux/x64/org/lwjgl/liblwjgl.so"),
            publish_natives(box, "osx", "natives-macos", "macos/x64/org/lwjgl/liblwjgl.dylib"),
            publish_natives(box, "osx", "natives-macos-arm64", "macos/arm64/org/lwjgl/liblwjgl.dylib")};
}

json::Object publish_client(Sandbox& box) {
    auto client = make_zip({{"net/minecraft/client/main/Main.class", noise("main class", 2048)},
                            {"assets/minecraft/lang/en_us.json", "{}"}});
    return {
        {"client", publish_under(box, objects_url, "client.jar", std::move(client))},
        {"client_mappings", publish_under(box, objects_url, "client.txt", "net.minecraft.client.Minecraft -> a:\n")}};
}

json::Object publish_logging(Sandbox& box) {
    auto file = publish_under(box, objects_url, "client-1.12.xml", "<Configuration status=\"WARN\"/>\n");
    file.set("id", "client-1.12.xml");
    return {{"client", json::Object{{"argument", "-Dlog4j.configurationFile=${path}"},
                                    {"file", std::move(file)},
                                    {"type", "log4j2-xml"}}}};
}

/// Returns the asset index.
json::Object publish_assets(Sandbox& box) {
    json::Object objects;
    for (std::size_t number = 0; number <= GamePublisher::asset_count; ++number) {
        const auto content = number % GamePublisher::asset_count;
        auto bytes = noise(fmt::format("asset {}", content), 256 + content * 8);
        const auto hash = base::sha1(bytes);
        objects.set(fmt::format("minecraft/sounds/{}.ogg", number),
                    json::Object{{"hash", hash}, {"size", bytes.size()}});
        box.serve(fmt::format("{}/{}/{}", deployment::assets_url, hash.substr(0, 2), hash), std::move(bytes));
    }
    return {{"objects", std::move(objects)}};
}

} // namespace

GamePublisher::GamePublisher(Sandbox& box)
    : box_(box), document_(json::Object{{"id", "1.21.1"},
                                        {"type", "release"},
                                        {"mainClass", "net.minecraft.client.main.Main"},
                                        {"javaVersion", json::Object{{"majorVersion", 21}}},
                                        {"arguments", json_literal(arguments)},
                                        {"assets", "17"},
                                        {"downloads", publish_client(box)},
                                        {"libraries", publish_libraries(box)},
                                        {"logging", publish_logging(box)}}) {
    replace_asset_index(publish_assets(box));
}

void GamePublisher::amend(const std::string& key, json::Value value) {
    document_.as_object()->set(key, std::move(value));
    publish_document();
}

void GamePublisher::replace_asset_index(const json::Value& index) {
    auto description = publish_under(box_, packages_url, "17.json", json::compact(index));
    description.set("id", "17");
    amend("assetIndex", std::move(description));
}

void GamePublisher::publish_document() {
    const json::Value published = publish_under(box_, packages_url, "1.21.1.json", json::compact(document_));
    const json::Array versions{json::Object{{"id", "1.21.10"},
                                            {"url", fmt::format("{}/1.21.10.json", packages_url)},
                                            {"sha1", base::sha1("")}},
                               json::Object{{"id", "1.21.1"}, {"url", published["url"]}, {"sha1", published["sha1"]}}};
    box_.serve(deployment::version_manifest_url, json::compact(json::Object{{"versions", versions}}),
               "application/json");
}

} // namespace sandbox
