#pragma once

#include "base/descriptor.h"
#include "base/digest.h"
#include "base/json_record.h"
#include "game/cancel.h"

#include <functional>
#include <optional>
#include <vector>

/// The blocking file operations on which all game work rests. They keep no state and take no locks.
namespace game::files {

inline constexpr std::uint64_t mebibyte = 1024 * 1024;

/// The most that a JSON document may weigh, on disk or on the wire.
inline constexpr std::uint64_t metadata_limit = 32 * mebibyte;

// Names and paths

/// The launcher's own data folder, which need not exist yet.
Result<fs::path> data_dir();

/// 16 random lower-case hexadecimal digits.
Result<std::string> nonce();

/// Whether `text` has the shape of a `nonce`.
bool is_nonce(std::string_view text);

/// The hidden name under which a file is written beside its target before it is moved into place:
/// "." + `prefix` + "-" + `nonce` + ".tmp".
std::string temporary_name(std::string_view prefix, std::string_view nonce);

/// Whether `name` is a `temporary_name` of `prefix` with a nonce of `nonce`'s own shape, and so the launcher's own.
bool is_temporary_name(std::string_view name, std::string_view prefix);

/// Accepts a path from a manifest or an archive: plain names between single slashes, each valid on Windows too.
Result<fs::path> relative_path(std::string_view text);

/// `folder / relative_path(relative)`, provided that neither `folder` nor anything on the way is a symbolic link.
Result<fs::path> safe_join(const fs::path& folder, std::string_view relative);

/// The rest of `path` after `folder`, compared as written, or nothing when it lies elsewhere.
std::optional<std::string> path_below(const fs::path& folder, const fs::path& path);

/// The path as valid UTF-8, for Java's command line and for messages.
std::string java_path(const fs::path& path);

// Looking

struct Metadata {
    fs::file_type type;
    std::uint64_t size;
    std::uint64_t links;

    bool is_file() const { return type == fs::file_type::regular; }
    bool is_folder() const { return type == fs::file_type::directory; }
    bool is_link() const { return type == fs::file_type::symlink; }
};

/// Follows links; a missing path is an error.
Result<Metadata> metadata(const fs::path& path);
Result<Metadata> metadata(const base::Descriptor& file);

/// Describes a symbolic link itself; nothing when the path is missing.
Result<std::optional<Metadata>> link_metadata(const fs::path& path);

/// As `link_metadata`, but a symbolic link is an error.
Result<std::optional<Metadata>> checked_metadata(const fs::path& path);

/// These follow links, and answer no when the path cannot be examined.
bool is_present(const fs::path& path);
bool is_file(const fs::path& path);
bool is_folder(const fs::path& path);

/// The absolute path with every link resolved.
Result<fs::path> canonical_path(const fs::path& path);

/// The full paths of a folder's entries, sorted.
Result<std::vector<fs::path>> list_folder(const fs::path& folder);

/// Every regular file below `root`, sorted; none when it is missing. Links and special files are errors.
Result<std::vector<fs::path>> walk_files(const fs::path& root, const Cancel& cancel);

/// Fails with `NoSpace` unless `bytes` and a reserve fit on the disk of `path`, which need not exist yet.
Result<void> ensure_space(const fs::path& path, std::uint64_t bytes);

/// The whole mebibytes that `available` lacks for `bytes` and the reserve; none when they fit.
std::optional<std::uint64_t> missing_mebibytes(std::uint64_t available, std::uint64_t bytes);

// Reading

/// Never waits for a writer, should the path be a pipe.
base::IoResult<base::Descriptor> open_for_reading(const fs::path& path);

using BlockSink = std::function<Result<void>(std::string_view)>;

/// Hands the rest of an open file to `sink` block by block. An error of `sink` ends the reading.
Result<void> read_blocks(const base::Descriptor& file, const Cancel& cancel, const BlockSink& sink);

/// The whole file. One longer than `limit` fails with `Invalid` and the message `too_large`.
Result<std::string> read_bytes(const fs::path& path, std::uint64_t limit = metadata_limit,
                               std::string_view too_large = "Слишком большой файл метаданных.");

/// One JSON document of at most `metadata_limit` bytes, as a record or a free-form value.
template <class T = json::Value>
Result<T> read_json_limited(const fs::path& path) {
    const std::string text = TRY(read_bytes(path));
    return TRY(json::from_text<T>(text));
}

/// The digest of a file in lower-case hexadecimal; an open file is read from its current position.
Result<std::string> digest(const base::Descriptor& file, base::Digest::Algorithm algorithm, const Cancel& cancel);
Result<std::string> sha256(const fs::path& path, const Cancel& cancel);

// Changing

/// Creates a folder and its missing ancestors.
Result<void> create_folders(const fs::path& folder);

/// Creates one folder, which must not exist yet, that neither group nor others may change; the umask may take away
/// more.
Result<void> create_owned_folder(const fs::path& folder);

/// Neither follows a link, and neither minds a path that is already gone. A tree is removed however deep it nests,
/// with a few descriptors and on a small stack; nothing below a mount point inside it is touched, and whatever cannot
/// be removed stays while the rest goes. The error names the first path that stayed.
Result<void> remove_file(const fs::path& path);
Result<void> remove_tree(const fs::path& path);

/// Removes a folder only while it holds nothing; a link is not followed, and is not removed.
Result<void> remove_empty_folder(const fs::path& folder);

/// Moves a file or a folder; a file at `destination` is replaced.
Result<void> rename_over(const fs::path& source, const fs::path& destination);

/// Moves a record of the launcher's own that cannot be read out of the way, under a name beside it that says so:
/// "<name>.unreadable-<date>-<time>", in UTC. Whatever lies there goes, a folder or a link as it is, so that nothing of
/// it is lost and the work that needs the record can go on without it. Returns where it went.
Result<fs::path> set_aside_unreadable(const fs::path& record);

/// Moves a file unless `destination` exists, even if it appears meanwhile.
base::IoResult<> rename_no_replace(const fs::path& source, const fs::path& destination);

/// Replaces `target` with `bytes`, creating its folder; after a crash the file is either the old one or the new one.
Result<void> atomic_bytes(const fs::path& target, std::string_view bytes);

/// The folders in which the launcher keeps records, each with the moment when no writer of them runs: the client
/// folder while the install lock is held, which every writer there holds, and the data folder at the start.
enum class RecordFolder { Client, Data };

/// A record that the launcher saves with `atomic_bytes`, always in the same place. Defined once at namespace scope,
/// beside the code that writes the record, it makes the record known to `remove_unfinished_saves`.
class SavedRecord {
public:
    /// `relative` is below the folder.
    SavedRecord(RecordFolder folder, fs::path relative);

    SavedRecord(const SavedRecord&) = delete;
    SavedRecord& operator=(const SavedRecord&) = delete;

    fs::path in(const fs::path& folder) const { return folder / relative_; }

private:
    fs::path relative_;
};

/// Records whose places the program knows only once it runs, such as those of a list that is compiled in. Defined
/// once at namespace scope, as a `SavedRecord` is; `relatives` is asked whenever the list is read.
class SavedRecords {
public:
    SavedRecords(RecordFolder folder, std::function<std::vector<fs::path>()> relatives);

    SavedRecords(const SavedRecords&) = delete;
    SavedRecords& operator=(const SavedRecords&) = delete;
};

/// A writer of files beside their places whose folders only what lies on disk tells, such as the copies of a modpack's
/// files. Defined once at namespace scope beside the writer, `clear` is run by `remove_unfinished_saves` with the
/// folder of the records, and removes what a killed write left there, by names that only the launcher makes.
class UnfinishedWrites {
public:
    UnfinishedWrites(RecordFolder folder, std::function<void(const fs::path&)> clear);

    UnfinishedWrites(const UnfinishedWrites&) = delete;
    UnfinishedWrites& operator=(const UnfinishedWrites&) = delete;
};

/// Every record kept in the folder, relative to it.
std::vector<fs::path> saved_records(RecordFolder records);

/// Removes what `atomic_bytes` of every record kept in `folder` left beside it in a process killed midway: regular
/// files with a record's temporary names alone, so that no other file goes, nor anything in a folder that is a link or
/// lies beyond one; then runs the clearing of every `UnfinishedWrites` of the folder. The caller excludes every writer
/// of those records and files. A file that cannot be removed stays.
void remove_unfinished_saves(RecordFolder records, const fs::path& folder);

/// Removes the regular files of `top / relative` whose names are `temporary_name`s of one of `prefixes`, as
/// `remove_unfinished_saves` does: nothing in a folder that is a link or lies beyond one, and no other file.
void remove_temporary_files(const fs::path& top, const fs::path& relative,
                            const std::vector<std::string_view>& prefixes);

/// `atomic_bytes` of a record or a value as indented JSON.
template <class T>
Result<void> write_json(const fs::path& target, const T& record) {
    return atomic_bytes(target, json::pretty(json::to_value(record)));
}

enum class Existing { Replace, Refuse };

/// The `temporary_name` prefix of the copy that `copy_atomic` writes. `atomic_bytes` names its file after the target.
inline constexpr std::string_view copy_prefix = "copy";

/// Copies a file so that `destination` never holds a part of it. Creates the folder and checks the free space.
Result<void> copy_atomic(const fs::path& source, const fs::path& destination, const Cancel& cancel,
                         Existing existing = Existing::Replace);

enum class Extract { Everything, NativeLibraries };

/// Unpacks at most `limit` bytes below `destination` and returns the files written, in the archive's order.
Result<std::vector<fs::path>> extract_zip(const fs::path& archive, const fs::path& destination, const Cancel& cancel,
                                          std::uint64_t limit, Extract what);

/// A new file that is removed again unless it is committed.
class TempFile {
public:
    /// `path` must not exist.
    static Result<TempFile> create(fs::path path);

    TempFile(TempFile&& other) noexcept;
    ~TempFile();

    const fs::path& path() const { return path_; }
    Result<void> write(std::string_view bytes);

    /// Flushes the file to the device and closes it, for an owner that checks the content and moves the file itself.
    Result<void> finish();

    /// Flushes the file to the device and moves it to `target`, which must be on the same disk.
    Result<void> commit(const fs::path& target, Existing existing = Existing::Replace);

private:
    TempFile(fs::path path, base::Descriptor file) : path_(std::move(path)), file_(std::move(file)) {}

    fs::path path_;
    base::Descriptor file_;
};

/// A new folder that is removed with everything in it unless it is kept.
class TempFolder {
public:
    /// Creates `parent` if need be and, inside it, a folder named `prefix` and a nonce.
    static Result<TempFolder> create(const fs::path& parent, std::string_view prefix);

    TempFolder(TempFolder&& other) noexcept;
    TempFolder& operator=(TempFolder&& other) noexcept;
    ~TempFolder();

    const fs::path& path() const { return path_; }
    fs::path keep() { return std::exchange(path_, {}); }

private:
    explicit TempFolder(fs::path path) : path_(std::move(path)) {}

    fs::path path_;
};

} // namespace game::files
