#include "game/install/assets.h"

#include "base/deployment.h"
#include "game/files.h"
#include "game/metadata/document.h"
#include "game/metadata/libraries.h"

#include <fmt/format.h>

namespace game::install {

namespace {

constexpr std::size_t max_objects = 100'000;

/// The size of each object by its digest. Several names may share one object.
Result<std::map<std::string, std::uint64_t>> read_index(const fs::path& path) {
    const auto index = TRY(files::read_json_limited(path));
    const json::Object* objects = index["objects"].as_object();
    if (!objects)
        return invalid("Не найден список ресурсов Minecraft.");
    if (objects->size() > max_objects)
        return invalid("Слишком большой список ресурсов.");

    std::map<std::string, std::uint64_t> sizes;
    for (const auto& [name, object] : *objects) {
        const auto hash = TRY(metadata::string(object, "hash"));
        TRY(download::Checksum::sha1(hash).validate());
        const auto size = object["size"].as_unsigned();
        if (!size)
            return invalid("Не задан размер ресурса.");
        sizes[hash] = *size;
    }
    return sizes;
}

} // namespace

Result<Assets> download_assets(const Manager& manager, const json::Value& game_document, const Cancel& cancel,
                               const download::ProgressCallback& progress) {
    const auto index = TRY(metadata::artifact(game_document["assetIndex"]));
    Assets assets;
    assets.index_id = TRY(metadata::string(game_document["assetIndex"], "id"));
    const auto index_path =
        TRY(files::safe_join(manager.assets_dir(), fmt::format("indexes/{}.json", assets.index_id)));
    TRY(manager.downloader().batch({index.job(index_path)}, "Индекс ресурсов Minecraft", cancel, progress));

    const auto sizes = TRY(read_index(index_path));
    std::vector<download::Job> jobs;
    for (const auto& [hash, size] : sizes) {
        const auto name = fmt::format("{}/{}", hash.substr(0, 2), hash);
        assets.objects.push_back("objects/" + name);
        auto target = TRY(files::safe_join(manager.assets_dir(), assets.objects.back()));
        jobs.push_back({.url = fmt::format("{}/{}", deployment::assets_url, name),
                        .target = std::move(target),
                        .checksum = download::Checksum::sha1(hash),
                        .size = size});
    }
    TRY(manager.downloader().batch(std::move(jobs), "Ресурсы Minecraft", cancel, progress));
    return assets;
}

} // namespace game::install
