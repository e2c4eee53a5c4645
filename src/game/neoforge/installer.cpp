#include "game/neoforge/installer.h"

#include "base/deployment.h"
#include "base/text.h"
#include "game/metadata/document.h"
#include "game/neoforge/versions.h"
#include "game/profile/record.h"

#include <fmt/format.h>

namespace game::neoforge {

namespace {

constexpr std::uint64_t max_checksum_bytes = 1024;
constexpr std::uint64_t max_document_bytes = 8 << 20;

Result<download::Checksum> fetch_checksum(const download::Downloader& downloader, const std::string& installer_url,
                                          const Cancel& cancel) {
    const auto text = TRY(downloader.fetch_bytes(installer_url + ".sha256", max_checksum_bytes, cancel));
    if (!base::text::is_utf8(text))
        return invalid("Не удалось прочитать SHA-256 NeoForge.");
    auto checksum = download::Checksum::sha256(base::text::ascii_lower(base::text::trim(text)));
    TRY(checksum.validate());
    return checksum;
}

Result<json::Value> read_json_entry(const ZipReader& jar, std::string_view name) {
    const auto entry = TRY(required_entry(jar, name));
    if (entry.size > max_document_bytes)
        return invalid("Слишком большие метаданные установщика.");
    const auto text = TRY(jar.read(entry, max_document_bytes));
    return TRY(json::parse(text));
}

} // namespace

Result<Installer> fetch_installer(const download::Downloader& downloader, const std::string& version,
                                  const fs::path& cache, const Cancel& cancel,
                                  const download::ProgressCallback& progress) {
    if (!is_supported(version))
        return invalid("Неподдерживаемая версия NeoForge.");
    const auto name = fmt::format("neoforge-{}-installer.jar", version);
    const auto url = fmt::format("{}/{}/{}", deployment::neoforge_url, version, name);
    const auto checksum = TRY(fetch_checksum(downloader, url, cancel));
    const download::Job job{.url = url, .target = cache / name, .checksum = checksum};
    TRY(downloader.batch({job}, "Получение NeoForge", cancel, progress));
    return read_installer(job.target, version);
}

Result<Installer> read_installer(const fs::path& path, const std::string& version) {
    const auto jar = TRY(ZipReader::open(path));
    auto install_profile = TRY(read_json_entry(jar, "install_profile.json"));
    const auto version_entry = TRY(metadata::string(install_profile, "json"));
    auto version_json = TRY(read_json_entry(jar, entry_name(version_entry)));

    if (install_profile["minecraft"].as_string() != profile::minecraft_version ||
        version_json["inheritsFrom"].as_string() != profile::minecraft_version ||
        version_json["id"].as_string() != "neoforge-" + version || !install_profile["processors"].as_array())
        return invalid("Неожиданный формат установщика NeoForge.");
    return Installer{path, version, std::move(install_profile), std::move(version_json)};
}

std::string_view entry_name(std::string_view reference) {
    return reference.substr(std::min(reference.find_first_not_of('/'), reference.size()));
}

Result<ZipEntry> required_entry(const ZipReader& jar, std::string_view name) {
    if (const ZipEntry* entry = jar.find(name))
        return *entry;
    return std::unexpected(Error::archive(fmt::format("no entry {}", name)));
}

} // namespace game::neoforge
