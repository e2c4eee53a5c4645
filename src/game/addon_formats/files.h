#pragma once

#include "game/files.h"

/// How add-on work touches the disk: never through a parent step or a link, and never over an existing file.
namespace game::addon_formats {

namespace fs = std::filesystem;

/// The absolute form of `path`, which has no ".." and no symbolic link among the components that exist.
game::Result<fs::path> checked_path(const fs::path& path);

struct FileStatus {
    std::uint64_t size = 0;
};

/// Nothing when `path` does not exist; an error when it is anything but a regular file.
game::Result<std::optional<FileStatus>> file_status(const fs::path& path);

/// Opens a regular file for reading.
game::Result<base::Descriptor> open_checked_file(const fs::path& path);

/// Creates the folder with its parents, unless it exists, and returns its checked path.
game::Result<fs::path> create_checked_dir(const fs::path& path);

/// The entry of `folder` that is `name` but for letter case, as it is spelt on disk. Two such entries are an error.
game::Result<std::optional<std::string>> find_existing_name(const fs::path& folder, std::string_view name);

/// Renames a file; fails, leaving both as they are, when `destination` exists.
game::Result<void> move_into_place(const fs::path& source, const fs::path& destination);

/// The `game::files::temporary_name` prefix of a `StagingFile`.
inline constexpr std::string_view staging_prefix = "appearance";

/// A hidden file in which new content is written before it gets its name. Whatever still stands at `path` when the
/// object goes is deleted, so `move_into_place(staging.path(), …)` is all it takes to keep the content.
class StagingFile {
public:
    /// An empty file in `folder`, open for writing.
    static game::Result<StagingFile> create(const fs::path& folder);

    /// A finished file in `folder` that holds `bytes`.
    static game::Result<StagingFile> with_bytes(const fs::path& folder, std::string_view bytes);

    game::Result<void> write(std::string_view bytes) { return file_.write(bytes); }

    /// Flushes the content to the device and closes the file.
    game::Result<void> finish() { return file_.finish(); }

    const fs::path& path() const { return file_.path(); }

private:
    explicit StagingFile(game::files::TempFile file) : file_(std::move(file)) {}

    game::files::TempFile file_;
};

} // namespace game::addon_formats
