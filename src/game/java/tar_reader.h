#pragma once

#include "base/descriptor.h"
#include "game/error.h"

#include <ctime>
#include <memory>
#include <optional>

struct archive;

namespace game::java {

struct TarEntry {
    enum class Type { File, Folder, Symlink, Hardlink, Other };

    /// As stored, unchecked.
    std::string name;
    Type type = Type::Other;
    std::string link_target;
    std::uint64_t size = 0;
    /// Without the set-id and sticky bits.
    mode_t permissions = 0;
    std::time_t modified = 0;
};

/// Streams the entries of a tar.gz file.
class TarReader {
public:
    /// Reads `file` from its start. The file must stay open for as long as the reader is in use.
    static Result<TarReader> open(const base::Descriptor& file);

    /// Moves past what is left of the current entry. None at the end of the archive.
    Result<std::optional<TarEntry>> next();

    /// One read of the current entry's content: the part of `buffer` that it filled, which is empty at the end.
    Result<std::string_view> read(std::span<char> buffer);

private:
    TarReader();
    std::unexpected<Error> failure() const;

    std::unique_ptr<archive, int (*)(archive*)> archive_;
};

} // namespace game::java
