#include "game/distribution/published.h"

#include "base/deployment.h"
#include "base/text.h"

#include <algorithm>

namespace game::distribution {

namespace text = base::text;

namespace {

constexpr std::uint32_t supported_format = 2;
constexpr std::size_t max_files = 512;
constexpr std::size_t max_license_size = 256;
constexpr std::uint64_t max_total_size = 16ULL << 30;

using Version = std::array<std::uint32_t, 3>;

std::unexpected<Error> incompatible() {
    return invalid("Манифест модпака несовместим с этим лаунчером.");
}

Result<Version> parse_version(std::string_view version) {
    std::vector<std::optional<std::uint32_t>> numbers;
    for (const std::string_view piece : text::split(version, '.'))
        numbers.push_back(text::parse_number<std::uint32_t>(piece.substr(piece.starts_with('+') ? 1 : 0)));
    if (numbers.size() != 3 || !numbers[0] || !numbers[1] || !numbers[2])
        return invalid("Неверная минимальная версия лаунчера.");
    return Version{*numbers[0], *numbers[1], *numbers[2]};
}

Result<void> check_compatible(const Published& published) {
    if (published.format != supported_format || published.neoforge != neoforge_version || published.files.empty() ||
        published.files.size() > max_files)
        return incompatible();
    const Version required = TRY(parse_version(published.min_launcher));
    const Version own = TRY(parse_version(deployment::launcher_version));
    if (required > own)
        return incompatible();
    return {};
}

Result<void> validate_file(const PublishedFile& file, const Source& source) {
    const auto url = base::Url::parse(file.url);
    if (!url)
        return invalid("Неверный URL файла модпака.");
    if (!source.serves(*url) || file.license.empty() || file.license.size() > max_license_size ||
        file.sha256 != text::ascii_lower(file.sha256))
        return invalid("Файл модпака находится вне доверенного источника или не имеет лицензии.");
    return {};
}

pack::Manifest whole_manifest(const Published& published) {
    pack::Manifest manifest{.format = 1,
                            .id = published.pack_id,
                            .version = published.version,
                            .minecraft = published.minecraft,
                            .neoforge = published.neoforge};
    for (const PublishedFile& file : published.files)
        manifest.files.push_back({.path = file.path,
                                  .sha256 = file.sha256,
                                  .size = file.size,
                                  .local = file.sha256,
                                  .rule = file.rule,
                                  .license = file.license});
    return manifest;
}

Published without_addresses(Published published) {
    for (PublishedFile& file : published.files)
        file.url.clear();
    return published;
}

} // namespace

Result<void> Published::validate(const Source& source) const {
    TRY(check_compatible(*this));
    TRY(pack::validate(whole_manifest(*this)));
    // The pack rules have bounded each size, so the sum cannot overflow.
    std::uint64_t total_size = 0;
    for (const PublishedFile& file : files) {
        TRY(validate_file(file, source));
        total_size += file.size;
    }
    if (total_size > max_total_size)
        return invalid("Превышен размер модпака.");
    return {};
}

pack::Manifest Published::client_manifest() const {
    Published client = *this;
    std::erase_if(client.files, [](const PublishedFile& file) { return file.side == Side::Server; });
    return whole_manifest(client);
}

bool Published::identical_content(const Published& other) const {
    return without_addresses(*this) == without_addresses(other);
}

} // namespace game::distribution
