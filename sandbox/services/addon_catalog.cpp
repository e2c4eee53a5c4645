#include "sandbox/services/addon_catalog.h"

#include "base/deployment.h"
#include "base/digest.h"
#include "base/url.h"
#include "sandbox/archives.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace sandbox {
namespace {

std::string on_server(std::string_view path) {
    return base::Url::parse(deployment::catalog_url).value().join(path).value().text();
}

std::string path_of(const AddonCatalog::File& file) {
    return fmt::format("/files/{}/{}", base::sha256(file.bytes), file.name);
}

json::Value describe(const AddonCatalog::Addon& addon) {
    json::Array downloads;
    for (const auto& file : addon.files)
        if (!file.bytes.empty())
            downloads.push_back(json::Object{{"filename", file.name},
                                             {"sha256", base::sha256(file.bytes)},
                                             {"size", file.bytes.size()},
                                             {"url", path_of(file)},
                                             {"license", "CC0-1.0"}});
    json::Object item{{"id", addon.id},
                      {"title", addon.title},
                      {"description", addon.description},
                      {"source", on_server("/addons/" + addon.id)},
                      {"kind", addon.kind},
                      {"recommended", addon.recommended},
                      {"filename", addon.files.at(0).name},
                      {"category", addon.category},
                      {"downloads", downloads}};
    if (!addon.picture.empty())
        item.set("image", addon.picture_url());
    return item;
}

} // namespace

std::string AddonCatalog::File::url() const {
    return on_server(path_of(*this));
}

std::string AddonCatalog::Addon::picture_url() const {
    const std::string path = fmt::format("/images/{}.png", id);
    return on_server(picture_revision == 0 ? path : fmt::format("{}?v={}", path, picture_revision));
}

AddonCatalog::AddonCatalog(Sandbox& box) : box_(box) {
    publish(standard_addons());
}

void AddonCatalog::publish(std::vector<Addon> addons) {
    addons_ = std::move(addons);
    for (const auto& addon : addons_) {
        for (const auto& file : addon.files)
            if (!file.bytes.empty())
                box_.serve(file.url(), file.bytes);
        if (!addon.picture.empty())
            box_.serve(addon.picture_url(), addon.picture, "image/png");
    }
    box_.serve(deployment::catalog_url, json::pretty(document()), "application/json");
}

const AddonCatalog::Addon& AddonCatalog::addon(std::string_view id) const {
    const auto found = std::ranges::find(addons_, id, &Addon::id);
    if (found == addons_.end())
        throw std::out_of_range(fmt::format("no add-on {}", id));
    return *found;
}

json::Value AddonCatalog::document() const {
    json::Array items;
    std::ranges::transform(addons_, std::back_inserter(items), describe);
    return json::Object{{"format", 1}, {"items", items}};
}

std::string make_resource_pack(std::string_view name, int pack_format) {
    const json::Object pack{{"description", name}, {"pack_format", pack_format}};
    return make_zip({{"pack.mcmeta", json::compact(json::Object{{"pack", pack}})},
                     {"assets/minecraft/texts/splashes.txt", std::string(name)}});
}

std::string make_shader_pack(std::string_view name) {
    return make_zip({{"shaders/final.fsh", fmt::format("// {}\nvoid main() {{}}\n", name)}});
}

std::string make_mod(std::string_view name) {
    return make_zip({{"META-INF/neoforge.mods.toml", fmt::format("[[mods]]\nmodId = \"{}\"\n", name)}});
}

} // namespace sandbox
