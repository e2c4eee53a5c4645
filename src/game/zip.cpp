#include "game/zip.h"

#include "game/files.h"

#include <zip.h>

#include <algorithm>

#include <sys/stat.h>

namespace game {
namespace {

/// The place where libzip reports why an archive did not open.
class OpenError {
public:
    OpenError() { zip_error_init(&error_); }
    ~OpenError() { zip_error_fini(&error_); }
    OpenError(const OpenError&) = delete;
    OpenError& operator=(const OpenError&) = delete;

    zip_error_t* get() { return &error_; }

private:
    zip_error_t error_{};
};

std::unexpected<Error> archive_error(zip_error_t* error) {
    return std::unexpected(Error::archive(zip_error_strerror(error)));
}

/// Takes over `source`, which is null when making it failed.
Result<zip*> open_source(zip_source_t* source, OpenError& error) {
    zip* archive = source ? zip_open_from_source(source, ZIP_RDONLY, error.get()) : nullptr;
    if (archive)
        return archive;
    zip_source_free(source);
    return archive_error(error.get());
}

/// libzip takes no bytes at all for an archive without entries.
std::unexpected<Error> empty_file_error() {
    OpenError error;
    zip_error_set(error.get(), ZIP_ER_NOZIP, 0);
    return archive_error(error.get());
}

} // namespace

bool ZipEntry::is_link() const {
    return S_ISLNK(unix_mode);
}

ZipReader::ZipReader(zip* archive) : archive_(archive, zip_discard) {}

Result<ZipReader> ZipReader::open(const fs::path& path) {
    const auto file = TRY(files::open_for_reading(path));
    const files::Metadata found = TRY(files::metadata(file));
    if (found.size == 0)
        return empty_file_error();
    OpenError error;
    zip* archive = TRY(open_source(zip_source_file_create(path.c_str(), 0, -1, error.get()), error));
    ZipReader reader(archive);
    TRY(reader.read_directory());
    return reader;
}

Result<void> ZipReader::read_directory() {
    const auto count = static_cast<std::uint64_t>(zip_get_num_entries(archive_.get(), 0));
    for (std::uint64_t index = 0; index < count; ++index) {
        zip_stat_t status;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_stat_index(archive_.get(), index, 0, &status) != 0 ||
            zip_file_get_external_attributes(archive_.get(), index, 0, &system, &attributes) != 0)
            return archive_error(zip_get_error(archive_.get()));
        entries_.push_back({.index = index,
                            .name = status.name,
                            .size = status.size,
                            .unix_mode = system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0});
    }
    return {};
}

const ZipEntry* ZipReader::find(std::string_view name) const {
    const auto found =
        std::find_if(entries_.rbegin(), entries_.rend(), [&](auto& entry) { return entry.name == name; });
    return found == entries_.rend() ? nullptr : &*found;
}

Result<void> ZipReader::stream(const ZipEntry& entry, const std::function<Result<void>(std::string_view)>& sink) const {
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive_.get(), entry.index, 0),
                                                                 zip_fclose);
    if (!file)
        return archive_error(zip_get_error(archive_.get()));

    constexpr std::size_t piece_size = 64 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(piece_size);
    for (std::uint64_t left = entry.size;;) {
        const zip_int64_t count = zip_fread(file.get(), buffer.get(), piece_size);
        if (count < 0)
            return archive_error(zip_file_get_error(file.get()));
        if (count == 0)
            return {};
        if (std::cmp_greater(count, left))
            return invalid("Слишком большой распакованный архив.");
        left -= count;
        TRY(sink(std::string_view(buffer.get(), count)));
    }
}

Result<std::string> ZipReader::read(const ZipEntry& entry, std::uint64_t limit) const {
    if (entry.size > limit)
        return invalid("Слишком большой распакованный архив.");
    std::string content;
    TRY(stream(entry, [&](std::string_view piece) {
        content += piece;
        return Result<void>();
    }));
    return content;
}

} // namespace game
