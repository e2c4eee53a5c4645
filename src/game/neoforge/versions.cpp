#include "game/neoforge/versions.h"

#include "base/deployment.h"
#include "base/text.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::neoforge {

namespace {

constexpr std::string_view supported_line = "21.1.";
constexpr std::size_t max_listing_bytes = 4 << 20;

/// What stands between each "<version>" and a "</version>" that is the very next tag.
std::vector<std::string_view> listed_versions(std::string_view listing) {
    constexpr std::string_view opening = "<version>";
    std::vector<std::string_view> versions;
    for (auto at = listing.find(opening); at != std::string_view::npos; at = listing.find(opening)) {
        listing.remove_prefix(at + opening.size());
        const auto version = listing.substr(0, listing.find('<'));
        if (listing.substr(version.size()).starts_with("</version>"))
            versions.push_back(version);
    }
    return versions;
}

} // namespace

bool is_supported(std::string_view version) {
    return version.starts_with(supported_line) && version.size() > supported_line.size() &&
           std::ranges::all_of(version.substr(supported_line.size()), base::text::is_digit);
}

std::optional<std::uint32_t> build_number(std::string_view version) {
    if (!is_supported(version))
        return std::nullopt;
    return base::text::parse_number<std::uint32_t>(version.substr(supported_line.size()));
}

Result<std::string> newest_listed(std::string_view listing) {
    if (!base::text::is_utf8(listing))
        return invalid("Некорректные метаданные NeoForge.");
    std::string_view newest;
    for (const auto version : listed_versions(listing))
        if (const auto build = build_number(version); build && build >= build_number(newest))
            newest = version;
    if (newest.empty())
        return invalid("Не найдена стабильная NeoForge для1.21.1.");
    return std::string(newest);
}

Result<std::string> latest_stable(const download::Downloader& downloader, const Cancel& cancel) {
    const auto url = fmt::format("{}/maven-metadata.xml", deployment::neoforge_url);
    const auto listing = TRY(downloader.fetch_bytes(url, max_listing_bytes, cancel));
    return newest_listed(listing);
}

} // namespace game::neoforge
