#include "sandbox/archives.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>

namespace sandbox {
namespace {

using Type = ArchiveEntry::Type;

unsigned mode_of(const ArchiveEntry& entry) {
    if (entry.type == Type::Folder || entry.name.ends_with('/'))
        return S_IFDIR | entry.permissions | 0111;
    if (entry.type == Type::Symlink)
        return S_IFLNK | entry.permissions;
    return (entry.type == Type::Fifo ? S_IFIFO : S_IFREG) | entry.permissions;
}

std::string little_endian(std::uint64_t number, int size) {
    std::string bytes;
    for (; size > 0; --size, number >>= 8)
        bytes += static_cast<char>(number & 0xff);
    return bytes;
}

std::string u16(std::uint64_t number) {
    return little_endian(number, 2);
}

std::string u32(std::uint64_t number) {
    return little_endian(number, 4);
}

std::string u64(std::uint64_t number) {
    return little_endian(number, 8);
}

std::string deflated(std::string bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_in = bytes.size();
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = packed.size();
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

std::string end_of_directory(std::size_t count, std::size_t size, std::size_t offset) {
    constexpr std::size_t most_without_zip64 = 0xffff;
    std::string bytes;
    if (count > most_without_zip64) {
        bytes = "PK\6\6" + u64(44) + u16(45) + u16(45) + u32(0) + u32(0) + u64(count) + u64(count) + u64(size) +
                u64(offset) + "PK\6\7" + u32(0) + u64(offset + size) + u32(1);
        count = most_without_zip64;
    }
    return bytes + "PK\5\6" + u16(0) + u16(0) + u16(count) + u16(count) + u32(size) + u32(offset) + u16(0);
}

void write_tar_entry(archive* writer, const ArchiveEntry& entry) {
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> header(archive_entry_new(), archive_entry_free);
    const bool has_data = entry.type == Type::File;
    archive_entry_set_pathname(header.get(), entry.name.c_str());
    archive_entry_set_mode(header.get(), mode_of(entry));
    archive_entry_set_size(header.get(), has_data ? std::ssize(entry.content) : 0);
    if (entry.type == Type::Symlink)
        archive_entry_set_symlink(header.get(), entry.content.c_str());
    if (entry.type == Type::Hardlink)
        archive_entry_set_hardlink(header.get(), entry.content.c_str());
    if (archive_write_header(writer, header.get()) < ARCHIVE_WARN ||
        (has_data && archive_write_data(writer, entry.content.data(), entry.content.size()) < 0))
        throw std::runtime_error("cannot archive " + entry.name);
}

} // namespace

// Written by hand, since no library will declare a false size or store one name twice.
std::string make_zip(const std::vector<ArchiveEntry>& entries) {
    constexpr int version = 20, first_of_january_1980 = 0x21;
    constexpr int data_descriptor = 0x0008, utf8_names = 0x0800;
    std::string files;
    std::string directory;
    for (const auto& entry : entries) {
        const bool stored = !entry.deflated && (entry.stored || entry.content.empty());
        const std::string data = entry.deflated ? entry.deflated->data
                                 : stored       ? entry.content
                                                : deflated(entry.content);
        const auto crc = entry.deflated
                             ? entry.deflated->crc
                             : crc32_z(0, reinterpret_cast<const Bytef*>(entry.content.data()), entry.content.size());
        const std::uint32_t size = entry.deflated ? entry.deflated->size : entry.content.size();
        const std::string fields = u16(utf8_names | (entry.streamed ? data_descriptor : 0)) +
                                   u16(stored ? 0 : Z_DEFLATED) + u16(0) + u16(first_of_january_1980);
        const std::string sums = u32(crc) + u32(data.size()) + u32(entry.declared_size.value_or(size));
        const std::string local_sums = entry.streamed ? std::string(12, '\0') : sums;
        const std::string lengths = u16(entry.name.size()) + u16(0);
        const std::uint32_t attributes = entry.attributes.value_or(mode_of(entry) << 16);
        directory.append("PK\1\2").append(u16(entry.made_on << 8 | version)).append(u16(version)).append(fields);
        directory.append(sums).append(lengths).append(u16(0)).append(u16(0)).append(u16(0)).append(u32(attributes));
        directory.append(u32(files.size())).append(entry.name);
        files.append("PK\3\4").append(u16(version)).append(fields).append(local_sums);
        files.append(lengths).append(entry.name).append(data);
        if (entry.streamed)
            files.append("PK\x07\x08").append(sums);
    }
    return files + directory + end_of_directory(entries.size(), directory.size(), files.size());
}

std::string make_tar_gz(const std::vector<ArchiveEntry>& entries) {
    std::string bytes;
    const auto append = [](archive*, void* target, const void* data, std::size_t size) -> la_ssize_t {
        static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
        return static_cast<la_ssize_t>(size);
    };
    const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_gnutar(writer.get());
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_options(writer.get(), "gzip:!timestamp,gzip:compression-level=1");
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    archive_write_open(writer.get(), &bytes, nullptr, append, nullptr);
    for (const auto& entry : entries)
        write_tar_entry(writer.get(), entry);
    archive_write_close(writer.get());
    return bytes;
}

Deflated deflated_zeros(std::uint32_t size) {
    std::string zeros(std::min<std::uint32_t>(size, 1 << 20), '\0');
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
    Deflated packed{.data = {}, .crc = 0, .size = size};
    std::string block(64 << 10, '\0');
    for (std::uint32_t left = size;;) {
        const std::uint32_t taken = std::min<std::uint32_t>(left, zeros.size());
        packed.crc = crc32_z(packed.crc, reinterpret_cast<const Bytef*>(zeros.data()), taken);
        left -= taken;
        stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
        stream.avail_in = taken;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(block.data());
            stream.avail_out = block.size();
            status = deflate(&stream, flush);
            packed.data.append(block.data(), block.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (status == Z_STREAM_END)
            break;
    }
    deflateEnd(&stream);
    return packed;
}

std::string noise(std::string_view seed, std::size_t size) {
    std::seed_seq sequence(seed.begin(), seed.end());
    std::mt19937_64 generator(sequence);
    std::string bytes(size, '\0');
    for (std::size_t done = 0; done < size; done += sizeof(std::uint64_t)) {
        const std::uint64_t word = generator();
        std::memcpy(bytes.data() + done, &word, std::min(sizeof word, size - done));
    }
    return bytes;
}

} // namespace sandbox
