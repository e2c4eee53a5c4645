#include "game/download/checksum.h"

#include "base/text.h"
#include "game/files.h"

namespace game::download {

Result<void> Checksum::validate() const {
    if (!base::text::is_hex(text, algorithm == base::Digest::Algorithm::Sha1 ? 40 : 64))
        return invalid("Некорректная контрольная сумма.");
    return {};
}

Result<bool> Checksum::verify(const fs::path& path, const Cancel& cancel) const {
    return TRY(open_verified(path, cancel)).has_value();
}

Result<std::optional<base::Descriptor>> Checksum::open_verified(const fs::path& path, const Cancel& cancel) const {
    TRY(validate());
    auto file = files::open_for_reading(path);
    if (!file && file.error() == std::errc::no_such_file_or_directory)
        return std::nullopt;
    if (!file)
        return std::unexpected(file.error());
    const std::string actual = TRY(files::digest(*file, algorithm, cancel));
    if (!base::text::equal_ignoring_ascii_case(actual, text))
        return std::nullopt;
    return std::move(*file);
}

Result<bool> existing_matches(const fs::path& path, std::optional<std::uint64_t> size, const Checksum& checksum,
                              const Cancel& cancel) {
    const auto found = TRY(files::checked_metadata(path));
    if (!found || !found->is_file() || (size && found->size != *size))
        return false;
    return checksum.verify(path, cancel);
}

} // namespace game::download
