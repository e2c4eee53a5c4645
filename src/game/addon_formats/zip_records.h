#pragma once

#include "game/error.h"

#include <functional>
#include <vector>

/// Reads a ZIP's own records, and accepts only the plain layout on which every ZIP reader agrees: one disk, no
/// ZIP64, no encryption, local headers that repeat the directory, and entries that do not overlap.
namespace game::addon_formats {

struct Bytes {
    std::uint64_t size;
    /// Exactly `length` bytes from `offset` on, or an error.
    std::function<game::Result<std::string>(std::uint64_t offset, std::size_t length)> read;
};

/// Whose rules an archive is read by.
enum class Reading : std::uint8_t {
    /// An add-on that goes into the game folder, where any tool may unpack it: no entry may be encrypted, nor marked as
    /// a link of Windows.
    AddOn,
    /// A JAR nested in a mod, which only the loader opens, through Java's zip file system: that takes no notice of an
    /// entry's attributes, nor of strong encryption where the flag of encryption is clear, and refuses to open a JAR
    /// with an entry whose flag of encryption is set.
    NestedJar,
};

/// Where the central directory lies, and how many entries it holds.
struct Directory {
    std::uint64_t offset;
    std::uint32_t size;
    std::size_t entries;
};

struct Entry {
    /// As stored: in no particular encoding, and with the trailing slash of a folder. It lies in the directory's bytes.
    std::string_view name;
    /// The system whose file attributes `attributes` holds.
    std::uint8_t origin;
    std::uint32_t attributes;
    bool deflated;
    std::uint32_t crc;
    std::uint32_t compressed_size;
    std::uint32_t size;
    std::uint64_t header_offset;
    std::uint64_t data_offset;

    bool is_folder() const { return name.ends_with('/'); }
    std::string_view path() const { return name.substr(0, name.size() - (is_folder() ? 1 : 0)); }
    std::uint64_t data_end() const { return data_offset + compressed_size; }
};

/// The central directory that the end record describes, within the limits that every archive keeps to.
game::Result<Directory> locate_directory(const Bytes& zip);

/// The entries in directory order, from the directory's bytes `headers`, which must outlive them. Each has a path that
/// passes `check_entry_path`, and no two have one name.
game::Result<std::vector<Entry>> read_entries(const Bytes& zip, const Directory& directory, std::string_view headers,
                                              Reading reading);

/// Hands the entry's content to `sink` piece by piece; fails unless it has the declared size and CRC.
game::Result<void> unpack(const Bytes& zip, const Entry& entry, const std::function<void(std::string_view)>& sink);

} // namespace game::addon_formats
