#pragma once

#include "game/error.h"

#include <functional>
#include <memory>
#include <vector>

struct zip;

namespace game {

struct ZipEntry {
    std::uint64_t index;
    /// As the archive gives it: pass it through `files::relative_path` before it becomes a path.
    std::string name;
    /// The declared unpacked size. Reading never yields more.
    std::uint64_t size;
    /// The type and permission bits of an entry made on Unix; otherwise 0.
    std::uint32_t unix_mode;

    bool is_folder() const { return name.ends_with('/') || name.ends_with('\\'); }
    bool is_link() const;
};

/// Reads a ZIP archive or a JAR. One thread at a time may use it.
class ZipReader {
public:
    static Result<ZipReader> open(const fs::path& path);

    /// In the archive's order.
    const std::vector<ZipEntry>& entries() const { return entries_; }

    /// The entry of exactly that name, or null. Of two with one name it is the last, as for Java.
    const ZipEntry* find(std::string_view name) const;

    /// Hands the entry's content to `sink` piece by piece and checks its CRC. An error of `sink` ends the reading.
    Result<void> stream(const ZipEntry& entry, const std::function<Result<void>(std::string_view)>& sink) const;

    /// The whole content of an entry that declares at most `limit` bytes.
    Result<std::string> read(const ZipEntry& entry, std::uint64_t limit) const;

private:
    explicit ZipReader(zip* archive);
    Result<void> read_directory();

    std::unique_ptr<zip, void (*)(zip*)> archive_;
    std::vector<ZipEntry> entries_;
};

} // namespace game
