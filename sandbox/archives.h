#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Builders of fixtures. The same input always gives the same bytes, and names are stored unchecked, so that hostile
/// archives can be made too.
namespace sandbox {

/// An entry's content as a compressor wrote it, for content too large to hold unpacked.
struct Deflated {
    std::string data;
    std::uint32_t crc;
    std::uint32_t size;
};

struct ArchiveEntry {
    enum class Type { File, Folder, Symlink, Hardlink, Fifo };

    /// A name that ends in "/" is a folder whatever the type.
    std::string name;
    /// For a link, its target.
    std::string content;
    Type type = Type::File;
    unsigned permissions = 0644;
    /// ZIP only: a false unpacked size to declare.
    std::optional<std::uint32_t> declared_size;
    /// ZIP only: no compression.
    bool stored = false;
    /// ZIP only: written as a writer that streams its output does, with the CRC and sizes in a descriptor after the
    /// data (flag bit 3) and zeros in their place in the local header.
    bool streamed = false;
    /// ZIP only: the system that the entry says it was made on (3 for Unix, 0 for MS-DOS), and its external
    /// attributes as written in place of the Unix mode of `type`.
    std::uint8_t made_on = 3;
    std::optional<std::uint32_t> attributes;
    /// ZIP only: the content, deflated already; `content` is then left out.
    std::optional<Deflated> deflated;
};

/// `make_zip({{"pack.mcmeta", "{}"}, {"assets/a.png", png}})`
std::string make_zip(const std::vector<ArchiveEntry>& entries);
std::string make_tar_gz(const std::vector<ArchiveEntry>& entries);

/// `size` zero bytes, deflated a block at a time.
Deflated deflated_zeros(std::uint32_t size);

/// `size` incompressible bytes that depend on `seed` alone.
std::string noise(std::string_view seed, std::size_t size);

} // namespace sandbox
