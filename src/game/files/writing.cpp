#include "game/files.h"

#include "base/text.h"
#include "platform/disk.h"
#include "platform/file_names.h"
#include "platform/tree.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace game::files {

Result<void> create_folders(const fs::path& folder) {
    std::error_code error;
    if (!folder.empty())
        fs::create_directories(folder, error);
    if (error)
        return std::unexpected(error);
    return {};
}

Result<void> create_owned_folder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0755) != 0)
        return base::last_error();
    return {};
}

Result<void> remove_file(const fs::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return base::last_error();
    return {};
}

Result<void> remove_tree(const fs::path& path) {
    const auto removed = platform::remove_tree(path);
    if (removed)
        return {};
    const platform::TreeLeft& left = removed.error();
    const std::string where = java_path(left.path);
    switch (left.reason) {
    case platform::TreeLeft::Reason::MountPoint:
        return fail(ErrorKind::Io, "Ошибка файлов: в «{}» подключена другая файловая система; её файлы не тронуты.",
                    where);
    case platform::TreeLeft::Reason::Moved:
        return fail(ErrorKind::Io,
                    "Ошибка файлов: папка «{}» перемещена во время удаления и осталась там, куда её перенесли.", where);
    case platform::TreeLeft::Reason::Refused:
        break;
    }
    // A full disk is told as such, as by every conversion of a system error.
    const ErrorKind kind = Error(left.error).kind;
    return fail(kind, "Ошибка файлов: не удалось удалить «{}»: {}", where, platform::error_text(left.error));
}

Result<void> remove_empty_folder(const fs::path& folder) {
    if (::rmdir(folder.c_str()) != 0)
        return base::last_error();
    return {};
}

Result<void> rename_over(const fs::path& source, const fs::path& destination) {
    if (std::rename(source.c_str(), destination.c_str()) != 0)
        return base::last_error();
    return {};
}

Result<fs::path> set_aside_unreadable(const fs::path& record) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    std::array<char, 16> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &utc);
    const std::string name =
        fmt::format("{}.unreadable-{}", base::text::lossy_utf8(record.filename().native()), stamp.data());
    fs::path aside = record.parent_path() / name;
    // Set aside again within the same second, the record keeps its earlier copy.
    if (TRY(link_metadata(aside)))
        aside = record.parent_path() / fmt::format("{}-{}", name, TRY(nonce()));
    TRY(rename_over(record, aside));
    return aside;
}

base::IoResult<> rename_no_replace(const fs::path& source, const fs::path& destination) {
    if (::link(source.c_str(), destination.c_str()) != 0)
        return base::last_error();
    if (::unlink(source.c_str()) == 0)
        return {};
    const auto failure = base::last_error();
    ::unlink(destination.c_str());
    return failure;
}

Result<void> atomic_bytes(const fs::path& target, std::string_view bytes) {
    if (!target.has_relative_path())
        return invalid("У файла нет родительской папки.");
    TRY(create_folders(target.parent_path()));
    const std::string unique = TRY(nonce());
    const std::string name = temporary_name(base::text::lossy_utf8(target.filename().native()), unique);
    TempFile file = TRY(TempFile::create(target.parent_path() / name));
    TRY(file.write(bytes));
    return file.commit(target);
}

namespace {

struct KnownRecord {
    RecordFolder folder;
    fs::path relative;
};

struct KnownRecordList {
    RecordFolder folder;
    std::function<std::vector<fs::path>()> relatives;
};

struct KnownWriter {
    RecordFolder folder;
    std::function<void(const fs::path&)> clear;
};

/// Filled as the program starts, by the definitions of the records. Never destroyed, for threads that save as the
/// program ends.
struct KnownRecords {
    std::mutex mutex;
    std::vector<KnownRecord> records;
    std::vector<KnownRecordList> lists;
    std::vector<KnownWriter> writers;
};

KnownRecords& known_records() {
    static auto* const known = new KnownRecords;
    return *known;
}

/// The folders, relative to the folder of the records, each with the names of the records that it holds.
std::map<fs::path, std::vector<std::string>> record_names_by_folder(RecordFolder records) {
    std::map<fs::path, std::vector<std::string>> names;
    for (const fs::path& relative : saved_records(records))
        names[relative.parent_path()].push_back(base::text::lossy_utf8(relative.filename().native()));
    return names;
}

/// The folder `relative` below the open folder `top`, each of its folders opened below the one above it and never
/// through a link; none when one is missing or cannot be opened.
std::optional<base::Descriptor> open_below(const base::Descriptor& top, const fs::path& relative) {
    auto holder = platform::open_folder(top.get(), ".");
    for (const fs::path& name : relative) {
        if (!holder)
            return std::nullopt;
        holder = platform::open_folder(holder->get(), name.c_str());
    }
    if (!holder)
        return std::nullopt;
    return std::move(*holder);
}

/// Removes the regular files of an open folder whose names `ours` accepts.
template <class Ours>
void remove_files_named(const base::Descriptor& folder, const Ours& ours) {
    for (const auto& entry : platform::list_entries(folder).value_or(std::vector<platform::FolderEntry>())) {
        if (!ours(entry.name))
            continue;
        struct stat status {};
        if (::fstatat(folder.get(), entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
            ::unlinkat(folder.get(), entry.name.c_str(), 0);
    }
}

} // namespace

SavedRecord::SavedRecord(RecordFolder folder, fs::path relative) : relative_(std::move(relative)) {
    KnownRecords& known = known_records();
    const std::scoped_lock lock(known.mutex);
    known.records.push_back({folder, relative_});
}

SavedRecords::SavedRecords(RecordFolder folder, std::function<std::vector<fs::path>()> relatives) {
    KnownRecords& known = known_records();
    const std::scoped_lock lock(known.mutex);
    known.lists.push_back({folder, std::move(relatives)});
}

UnfinishedWrites::UnfinishedWrites(RecordFolder folder, std::function<void(const fs::path&)> clear) {
    KnownRecords& known = known_records();
    const std::scoped_lock lock(known.mutex);
    known.writers.push_back({folder, std::move(clear)});
}

std::vector<fs::path> saved_records(RecordFolder records) {
    KnownRecords& known = known_records();
    std::vector<fs::path> relatives;
    std::vector<KnownRecordList> lists;
    {
        const std::scoped_lock lock(known.mutex);
        for (const auto& [folder, relative] : known.records)
            if (folder == records)
                relatives.push_back(relative);
        for (const KnownRecordList& list : known.lists)
            if (list.folder == records)
                lists.push_back(list);
    }
    for (const KnownRecordList& list : lists)
        std::ranges::move(list.relatives(), std::back_inserter(relatives));
    return relatives;
}

void remove_unfinished_saves(RecordFolder records, const fs::path& folder) {
    // Each folder is opened below the one above it and never through a link, and its files are removed through it:
    // a folder swapped for a link meanwhile leads nowhere else.
    const auto top = platform::open_folder(AT_FDCWD, folder.c_str());
    if (!top)
        return;
    for (const auto& [relative, names] : record_names_by_folder(records))
        if (const auto records_folder = open_below(*top, relative))
            remove_files_named(*records_folder, [&](const std::string& name) {
                return std::ranges::any_of(names, [&](const auto& record) { return is_temporary_name(name, record); });
            });

    std::vector<KnownWriter> writers;
    {
        KnownRecords& known = known_records();
        const std::scoped_lock lock(known.mutex);
        for (const KnownWriter& writer : known.writers)
            if (writer.folder == records)
                writers.push_back(writer);
    }
    for (const KnownWriter& writer : writers)
        writer.clear(folder);
}

void remove_temporary_files(const fs::path& top, const fs::path& relative,
                            const std::vector<std::string_view>& prefixes) {
    const auto opened = platform::open_folder(AT_FDCWD, top.c_str());
    const auto folder = opened ? open_below(*opened, relative) : std::nullopt;
    if (folder)
        remove_files_named(*folder, [&](const std::string& name) {
            return std::ranges::any_of(prefixes,
                                       [&](std::string_view prefix) { return is_temporary_name(name, prefix); });
        });
}

Result<void> copy_atomic(const fs::path& source, const fs::path& destination, const Cancel& cancel, Existing existing) {
    if (!destination.has_relative_path())
        return invalid("Нет папки назначения.");
    const fs::path folder = destination.parent_path();
    TRY(create_folders(folder));
    const Metadata original = TRY(metadata(source));
    TRY(ensure_space(folder, original.size));

    const std::string unique = TRY(nonce());
    const auto input = TRY(open_for_reading(source));
    TempFile copy = TRY(TempFile::create(folder / temporary_name(copy_prefix, unique)));
    TRY(read_blocks(input, cancel, [&](std::string_view block) { return copy.write(block); }));
    return copy.commit(destination, existing);
}

Result<TempFile> TempFile::create(fs::path path) {
    auto file = TRY(base::Descriptor::open(path, O_WRONLY | O_CREAT | O_EXCL));
    return TempFile(std::move(path), std::move(file));
}

TempFile::TempFile(TempFile&& other) noexcept : path_(std::exchange(other.path_, {})), file_(std::move(other.file_)) {}

TempFile::~TempFile() {
    if (!path_.empty())
        ::unlink(path_.c_str());
}

Result<void> TempFile::write(std::string_view bytes) {
    TRY(file_.write_all(bytes));
    return {};
}

Result<void> TempFile::finish() {
    TRY(platform::full_flush(file_));
    file_.close();
    return {};
}

Result<void> TempFile::commit(const fs::path& target, Existing existing) {
    TRY(finish());
    if (existing == Existing::Replace)
        TRY(rename_over(path_, target));
    else
        TRY(rename_no_replace(path_, target));
    path_.clear();
    return {};
}

Result<TempFolder> TempFolder::create(const fs::path& parent, std::string_view prefix) {
    TRY(create_folders(parent));
    const std::string unique = TRY(nonce());
    fs::path path = parent / (std::string(prefix) + unique);
    if (::mkdir(path.c_str(), 0777) != 0)
        return base::last_error();
    return TempFolder(std::move(path));
}

TempFolder::TempFolder(TempFolder&& other) noexcept : path_(other.keep()) {}

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
    const TempFolder replaced(std::exchange(path_, other.keep()));
    return *this;
}

TempFolder::~TempFolder() {
    if (!path_.empty())
        (void)remove_tree(path_);
}

} // namespace game::files
