#include "game/metadata/version.h"

#include "base/deployment.h"
#include "base/digest.h"

namespace game::metadata {

namespace {

constexpr std::uint64_t max_document_bytes = 8 << 20;
constexpr std::uint64_t java_major_version = 21;

Result<VersionRef> find_version(const json::Value& manifest, std::string_view id) {
    for (const auto& entry : manifest["versions"].items())
        if (entry["id"].as_string() == id)
            return TRY(json::from_value<VersionRef>(entry));
    return invalid("Версия Minecraft отсутствует в официальном манифесте.");
}

} // namespace

Result<Version> fetch_version(const download::Downloader& downloader, std::string_view id, const Cancel& cancel) {
    const auto manifest = TRY(downloader.fetch_json(deployment::version_manifest_url, cancel));
    auto reference = TRY(find_version(manifest, id));
    TRY(download::Checksum::sha1(reference.sha1).validate());

    const auto bytes = TRY(downloader.fetch_bytes(reference.url, max_document_bytes, cancel));
    if (base::sha1(bytes) != reference.sha1)
        return fail(ErrorKind::Integrity, "Не совпала контрольная сумма метаданных Minecraft.");

    auto document = TRY(json::parse(bytes));
    if (document["id"].as_string() != id || document["javaVersion"]["majorVersion"].as_unsigned() != java_major_version)
        return invalid("Неожиданная версия Minecraft/Java в метаданных.");
    return Version{std::move(document), std::move(reference)};
}

} // namespace game::metadata
