#include "sandbox/services/modpack.h"

#include "base/deployment.h"
#include "base/digest.h"
#include "base/url.h"
#include "sandbox/services/addon_catalog.h"

#include <algorithm>
#include <stdexcept>

namespace sandbox {

namespace {

Modpack::File mod(const std::string& name, std::string side = "both") {
    return {.path = "mods/" + name + ".jar", .content = make_mod(name), .side = std::move(side)};
}

} // namespace

const Modpack::File& Modpack::Release::file(std::string_view path) const {
    const auto found = std::ranges::find(files, path, &File::path);
    if (found == files.end())
        throw std::out_of_range("the release has no " + std::string(path));
    return *found;
}

Modpack::Release& Modpack::Release::put(File file) {
    drop(file.path);
    files.push_back(std::move(file));
    return *this;
}

Modpack::Release& Modpack::Release::drop(std::string_view path) {
    std::erase_if(files, [&](const File& file) { return file.path == path; });
    return *this;
}

Modpack::Modpack(Sandbox& box) : box_(box) {
    publish(first_release());
}

Modpack::Release Modpack::first_release() {
    return {.version = "1.0.0",
            .files = {mod("windmills-1.0"),
                      mod("lanterns-1.0", "client"),
                      mod("watchtower-1.0", "server"),
                      {"config/windmills-common.toml", "speed = 1\n", "backup"},
                      {"config/lanterns-client.toml", "flicker = true\n", "preserve", "client"},
                      {"resourcepacks/Tavrelholm.zip", make_resource_pack("Tavrelholm"), "replace", "client"}}};
}

Modpack::Release Modpack::next_release() {
    Release release = first_release();
    release.version = "1.1.0";
    release.drop("mods/windmills-1.0.jar").put(mod("windmills-1.1"));
    release.drop("mods/lanterns-1.0.jar").put(mod("ferries-1.0"));
    release.put({"config/windmills-common.toml", "speed = 2\n", "backup"});
    release.put({"config/lanterns-client.toml", "flicker = false\n", "preserve", "client"});
    return release;
}

void Modpack::publish(const Release& release) {
    for (const File& file : release.files)
        box_.serve(file_url(release, file), file.content);
    box_.serve(deployment::manifest_url, json::pretty(manifest(release)), "application/json");
}

void Modpack::withdraw(const Release& release) {
    for (const File& file : release.files)
        box_.remove(file_url(release, file));
}

std::string Modpack::file_url(const Release& release, const File& file) {
    const base::Url source = base::Url::parse(deployment::manifest_url).value();
    return source.join("/pack/" + release.version + "/" + file.path).value().text();
}

json::Value Modpack::manifest(const Release& release) {
    json::Array files;
    for (const File& file : release.files)
        files.emplace_back(json::Object{{"path", file.path},
                                        {"sha256", base::sha256(file.content)},
                                        {"size", file.content.size()},
                                        {"url", file_url(release, file)},
                                        {"side", file.side},
                                        {"rule", file.rule},
                                        {"license", "MIT"}});
    return json::Object{{"format", 2},
                        {"pack_id", release.pack_id},
                        {"version", release.version},
                        {"minecraft", "1.21.1"},
                        {"neoforge", "21.1.266"},
                        {"min_launcher", "0.2.0"},
                        {"files", std::move(files)}};
}

} // namespace sandbox
