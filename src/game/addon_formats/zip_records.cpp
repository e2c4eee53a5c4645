#include "game/addon_formats/zip_records.h"

#include "base/text.h"
#include "game/addon_formats/archive.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>

namespace game::addon_formats {

using game::invalid;
using game::Result;

namespace {

constexpr std::size_t end_record_size = 22;
constexpr std::size_t central_header_size = 46;
constexpr std::size_t local_header_size = 30;
constexpr std::size_t max_comment_size = 65'535;

constexpr std::size_t max_entries = 30'000;
constexpr std::size_t max_directory_size = 32 << 20;
constexpr std::size_t max_name_size = 1024;

constexpr std::uint16_t encryption_flag = 0x0001;
constexpr std::uint16_t strong_encryption_flag = 0x0040;
constexpr std::uint16_t utf8_name = 0x0800;
constexpr std::uint16_t stored = 0;
constexpr std::uint16_t deflated = 8;
constexpr std::uint32_t reparse_point = 0x0400;

constexpr std::size_t block_size = 64 << 10;

std::unexpected<game::Error> bad_directory() {
    return invalid("Повреждённый или неподдерживаемый каталог ZIP.");
}

std::unexpected<game::Error> wrong_size() {
    return invalid("Размер записи не совпадает с каталогом ZIP.");
}

std::unexpected<game::Error> corrupt(std::string_view description) {
    return game::fail(game::ErrorKind::Io, "Ошибка файлов: {}", description);
}

std::uint16_t u16(std::string_view record, std::size_t offset) {
    return static_cast<std::uint8_t>(record[offset]) | static_cast<std::uint8_t>(record[offset + 1]) << 8;
}

std::uint32_t u32(std::string_view record, std::size_t offset) {
    return u16(record, offset) | static_cast<std::uint32_t>(u16(record, offset + 2)) << 16;
}

Result<Directory> read_end_record(std::string_view record, std::uint64_t position) {
    const Directory directory{.offset = u32(record, 16), .size = u32(record, 12), .entries = u16(record, 10)};
    const bool one_disk = u16(record, 4) == 0 && u16(record, 6) == 0 && u16(record, 8) == directory.entries;
    if (!one_disk || directory.entries == 0 || directory.entries > max_entries || directory.size > max_directory_size ||
        directory.offset + directory.size != position)
        return bad_directory();
    return directory;
}

/// Takes one whole header, with its name, extra field and comment, off the front of `headers`.
Result<std::string_view> take_central_header(std::string_view& headers) {
    if (headers.size() < central_header_size || !headers.starts_with("PK\1\2"))
        return bad_directory();
    const std::size_t size = central_header_size + u16(headers, 28) + u16(headers, 30) + u16(headers, 32);
    if (size > headers.size())
        return bad_directory();
    const std::string_view header = headers.substr(0, size);
    headers.remove_prefix(size);
    return header;
}

/// Some build tools mark the names as UTF-8 in the local headers alone. An ASCII name reads the same either way, and
/// the two copies of the name are compared byte for byte.
bool same_flags(std::uint16_t local, std::uint16_t central, std::string_view name) {
    return local == central || ((local ^ central) == utf8_name &&
                                std::ranges::all_of(name, [](unsigned char byte) { return byte < 0x80; }));
}

/// What an archive of this reading may not hold.
std::uint16_t refused_flags(Reading reading) {
    return reading == Reading::AddOn ? encryption_flag | strong_encryption_flag : encryption_flag;
}

std::uint32_t refused_attributes(Reading reading) {
    return reading == Reading::AddOn ? reparse_point : 0;
}

Result<Entry> read_entry(const Bytes& zip, std::string_view central, const Directory& directory, Reading reading) {
    const std::uint16_t flags = u16(central, 8);
    const std::uint16_t method = u16(central, 10);
    Entry entry{.name = central.substr(central_header_size, u16(central, 28)),
                .origin = static_cast<std::uint8_t>(central[5]),
                .attributes = u32(central, 38),
                .deflated = method == deflated,
                .crc = u32(central, 16),
                .compressed_size = u32(central, 20),
                .size = u32(central, 24),
                .header_offset = u32(central, 42)};
    if ((flags & refused_flags(reading)) || u16(central, 34) != 0 || (method != stored && method != deflated) ||
        entry.name.empty() || entry.name.size() > max_name_size ||
        entry.header_offset + local_header_size > directory.offset || (entry.attributes & refused_attributes(reading)))
        return bad_directory();
    TRY(check_entry_path(base::text::lossy_utf8(entry.path())));

    // This read stays inside the file: the central header that follows is longer than the name.
    const std::string local = TRY(zip.read(entry.header_offset, local_header_size + entry.name.size()));
    entry.data_offset = entry.header_offset + local.size() + u16(local, 28);
    if (!local.starts_with("PK\3\4") || !same_flags(u16(local, 6), flags, entry.name) || u16(local, 8) != method ||
        u16(local, 26) != entry.name.size() || !local.ends_with(entry.name) || entry.data_end() > directory.offset)
        return bad_directory();
    return entry;
}

/// Nothing may precede the first entry, and no byte may belong to two.
Result<void> check_layout(const std::vector<Entry>& entries) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    ranges.reserve(entries.size());
    for (const Entry& entry : entries)
        ranges.emplace_back(entry.header_offset, entry.data_end());
    std::ranges::sort(ranges);
    const auto overlaps = [](const auto& range, const auto& next) { return next.first < range.second; };
    if (ranges.front().first != 0 || std::ranges::adjacent_find(ranges, overlaps) != ranges.end())
        return bad_directory();
    return {};
}

Result<void> check_distinct_names(const std::vector<Entry>& entries) {
    std::set<std::string_view> names;
    for (const Entry& entry : entries)
        if (!names.insert(entry.name).second)
            return invalid("Повторяющиеся имена или неверный каталог ZIP.");
    return {};
}

using BlockSink = std::function<Result<void>(std::string_view)>;

Result<void> read_data(const Bytes& zip, const Entry& entry, const BlockSink& sink) {
    for (std::uint64_t offset = entry.data_offset; offset < entry.data_end(); offset += block_size) {
        const std::string block = TRY(zip.read(offset, std::min<std::uint64_t>(block_size, entry.data_end() - offset)));
        TRY(sink(block));
    }
    return {};
}

Result<void> inflate_data(const Bytes& zip, const Entry& entry, const BlockSink& sink) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::unexpected(std::make_error_code(std::errc::not_enough_memory));
    const std::unique_ptr<z_stream, decltype(&inflateEnd)> owner(&stream, inflateEnd);

    int status = Z_OK;
    TRY(read_data(zip, entry, [&](std::string_view block) -> Result<void> {
        std::array<char, block_size> output;
        stream.next_in = reinterpret_cast<const Bytef*>(block.data());
        stream.avail_in = block.size();
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = output.size();
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return corrupt("повреждены сжатые данные ZIP");
            TRY(sink({output.data(), output.size() - stream.avail_out}));
        } while (stream.avail_out == 0);
        return {};
    }));
    if (status != Z_STREAM_END)
        return corrupt("сжатые данные ZIP оборваны");
    return {};
}

} // namespace

/// The end record is the last one whose comment reaches exactly to the end of the file. Java's own reader of archives
/// takes, searching back from the end, the first record of the signature whose comment does so, or whose directory and
/// first entry begin with their signatures: an end record in the comment of another may thus stand for a second
/// directory, and the archive is refused.
Result<Directory> locate_directory(const Bytes& zip) {
    const std::size_t tail_size = std::min<std::uint64_t>(zip.size, end_record_size + max_comment_size);
    const std::string tail = TRY(zip.read(zip.size - tail_size, tail_size));
    const auto at_signature = [&](std::uint64_t offset, std::string_view signature) -> Result<bool> {
        if (offset + signature.size() > zip.size)
            return false;
        return TRY(zip.read(offset, signature.size())) == signature;
    };
    bool another_directory = false;
    for (std::size_t length = end_record_size; length <= tail_size; ++length) {
        const std::string_view record = std::string_view(tail).substr(tail_size - length);
        if (!record.starts_with("PK\5\6"))
            continue;
        const std::uint64_t position = zip.size - length;
        if (u16(record, 20) == length - end_record_size) {
            if (another_directory)
                return invalid("В ZIP больше одного каталога: программы, которые его читают, могут увидеть в нём "
                               "разные записи.");
            return read_end_record(record, position);
        }
        const std::uint32_t directory_size = u32(record, 12);
        const std::uint32_t directory_offset = u32(record, 16);
        if (!another_directory && directory_size <= position && directory_offset <= position - directory_size) {
            const std::uint64_t directory = position - directory_size;
            another_directory =
                TRY(at_signature(directory, "PK\1\2")) && TRY(at_signature(directory - directory_offset, "PK\3\4"));
        }
    }
    return bad_directory();
}

Result<std::vector<Entry>> read_entries(const Bytes& zip, const Directory& directory, std::string_view headers,
                                        Reading reading) {
    std::vector<Entry> entries;
    entries.reserve(directory.entries);
    while (entries.size() < directory.entries) {
        const std::string_view header = TRY(take_central_header(headers));
        const Entry entry = TRY(read_entry(zip, header, directory, reading));
        entries.push_back(entry);
    }
    if (!headers.empty())
        return bad_directory();
    TRY(check_layout(entries));
    TRY(check_distinct_names(entries));
    return entries;
}

Result<void> unpack(const Bytes& zip, const Entry& entry, const std::function<void(std::string_view)>& sink) {
    std::uint64_t size = 0;
    uLong crc = 0;
    const auto count = [&](std::string_view block) -> Result<void> {
        size += block.size();
        if (size > entry.size)
            return wrong_size();
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), block.size());
        sink(block);
        return {};
    };
    // Some tools mark an empty file as deflated without writing a stream for it.
    TRY(entry.deflated && entry.compressed_size > 0 ? inflate_data(zip, entry, count) : read_data(zip, entry, count));
    if (size != entry.size)
        return wrong_size();
    if (crc != entry.crc)
        return corrupt("не совпала контрольная сумма записи ZIP");
    return {};
}

} // namespace game::addon_formats
