#include "game/java/tar_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>

namespace game::java {

namespace {

constexpr std::size_t block_bytes = 32 << 10;

std::string text_or_empty(const char* text) {
    return text ? text : "";
}

TarEntry::Type type_of(archive_entry* header) {
    if (archive_entry_hardlink(header))
        return TarEntry::Type::Hardlink;
    switch (archive_entry_filetype(header)) {
    case AE_IFREG:
        return TarEntry::Type::File;
    case AE_IFDIR:
        return TarEntry::Type::Folder;
    case AE_IFLNK:
        return TarEntry::Type::Symlink;
    default:
        return TarEntry::Type::Other;
    }
}

} // namespace

TarReader::TarReader() : archive_(archive_read_new(), archive_read_free) {}

Result<TarReader> TarReader::open(const base::Descriptor& file) {
    TRY(file.seek(0));
    TarReader reader;
    archive_read_support_filter_gzip(reader.archive_.get());
    archive_read_support_format_tar(reader.archive_.get());
    if (archive_read_open_fd(reader.archive_.get(), file.get(), block_bytes) != ARCHIVE_OK)
        return reader.failure();
    return reader;
}

Result<std::optional<TarEntry>> TarReader::next() {
    archive_entry* header = nullptr;
    const int status = archive_read_next_header(archive_.get(), &header);
    if (status == ARCHIVE_EOF)
        return std::nullopt;
    // A warning tells of a name that the locale cannot spell; its bytes are handed over all the same.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
        return failure();

    const auto type = type_of(header);
    const char* target =
        type == TarEntry::Type::Hardlink ? archive_entry_hardlink(header) : archive_entry_symlink(header);
    return TarEntry{.name = text_or_empty(archive_entry_pathname(header)),
                    .type = type,
                    .link_target = text_or_empty(target),
                    .size = static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(header), 0)),
                    .permissions = static_cast<mode_t>(archive_entry_perm(header) & 0777),
                    .modified = archive_entry_mtime(header)};
}

Result<std::string_view> TarReader::read(std::span<char> buffer) {
    const auto count = archive_read_data(archive_.get(), buffer.data(), buffer.size());
    if (count < 0)
        return failure();
    return std::string_view(buffer.data(), static_cast<std::size_t>(count));
}

std::unexpected<Error> TarReader::failure() const {
    return fail(ErrorKind::Io, "Ошибка файлов: {}", text_or_empty(archive_error_string(archive_.get())));
}

} // namespace game::java
