#pragma once

#include "base/descriptor.h"
#include "game/download/statistics.h"

namespace game::download {

/// Accepts a Content-Range that begins at `start` and, when `size` is known, belongs to a file of that size.
Result<void> validate_range(std::string_view header, std::uint64_t start, std::optional<std::uint64_t> size);

/// Brings one file into place. The body grows in the partial file, which outlives any failure so that a later run
/// can resume it, and replaces the target only once its size and digest are right.
///
/// The two halves may run on different threads: the flush waits on the disk, and the connection need not wait too.
class FileDownload {
public:
    FileDownload(const Downloader& downloader, const Job& job, Statistics& statistics, const Cancel& cancel)
        : downloader_(downloader), job_(job), statistics_(statistics), cancel_(cancel) {}

    /// Fetches and checks the body. False when the target was in place already, and there is nothing to settle.
    Result<bool> fetch();
    /// Makes the checked body last, then puts it in place of the target.
    Result<void> settle();

private:
    Result<void> fill_with_retries();
    /// One attempt. False when the whole body has come and is not the expected one.
    Result<bool> fill();
    Result<std::uint64_t> resume_offset() const;
    /// The place in the file at which the body of this answer begins.
    Result<std::uint64_t> judge(const base::http::Head& head, std::uint64_t offset) const;
    Result<void> receive(base::http::Stream& stream, std::uint64_t offset);

    Result<base::Descriptor> open_partial() const;
    Result<void> empty_partial() const;
    Result<bool> is_complete(const fs::path& path) const;

    const Downloader& downloader_;
    const Job& job_;
    Statistics& statistics_;
    const Cancel& cancel_;
    fs::path partial_;
};

} // namespace game::download
