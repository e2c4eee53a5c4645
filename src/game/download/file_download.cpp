#include "game/download/file_download.h"

#include "base/text.h"
#include "game/download/retry.h"
#include "game/files.h"
#include "platform/disk.h"

#include <algorithm>

namespace game::download {
namespace {

// For a job without a size: the room to ask for at first, and the most that the body may grow to.
constexpr std::uint64_t assumed_size = 16 * files::mebibyte;
constexpr std::uint64_t max_unknown_size = 2048 * files::mebibyte;

constexpr int partial_content = 206;
constexpr int range_not_satisfiable = 416;

std::optional<std::uint64_t> range_number(std::string_view text) {
    return base::text::parse_number<std::uint64_t>(text.starts_with('+') ? text.substr(1) : text);
}

bool is_visible_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
}

std::string file_name(const fs::path& path) {
    return base::text::lossy_utf8(path.filename().native());
}

Result<fs::path> download_folder(const fs::path& target) {
    if (!target.has_relative_path())
        return invalid("Не задана папка загрузки.");
    return target.parent_path();
}

} // namespace

Result<fs::path> partial_path(const fs::path& target) {
    const std::string name = file_name(target);
    if (name.empty() || name == "." || name == "..")
        return invalid("Не задано имя файла.");
    return target.parent_path() / ('.' + name + ".part");
}

Result<void> validate_range(std::string_view header, std::uint64_t start, std::optional<std::uint64_t> size) {
    constexpr std::string_view unit = "bytes ";
    const auto slash = header.find('/');
    const auto dash = header.find('-');
    if (!header.starts_with(unit) || slash == std::string_view::npos || dash > slash)
        return fail(ErrorKind::Integrity, "Недопустимый Content-Range.");

    const auto first = range_number(header.substr(unit.size(), dash - unit.size()));
    const auto last = range_number(header.substr(dash + 1, slash - dash - 1));
    const auto total = range_number(header.substr(slash + 1));
    if (first != start || !last || !total || *last < start || *last >= *total || (size && total != size))
        return fail(ErrorKind::Integrity, "Сервер вернул другой диапазон файла.");
    return {};
}

Result<bool> FileDownload::fetch() {
    TRY(cancel_.check());
    const bool in_place = TRY(is_complete(job_.target));
    if (in_place) {
        const files::Metadata found = TRY(files::metadata(job_.target));
        statistics_.done(job_.target, found.size);
        return false;
    }
    const fs::path folder = TRY(download_folder(job_.target));
    TRY(files::create_folders(folder));
    partial_ = TRY(partial_path(job_.target));
    TRY(fill_with_retries());
    return true;
}

Result<void> FileDownload::settle() {
    {
        const auto file = TRY(base::Descriptor::open(partial_, O_RDONLY | O_NOFOLLOW));
        TRY(platform::full_flush(file));
    }
    TRY(files::rename_over(partial_, job_.target));
    const files::Metadata finished = TRY(files::metadata(job_.target));
    statistics_.done(job_.target, finished.size);
    return {};
}

Result<void> FileDownload::fill_with_retries() {
    for (int attempt = 0;; ++attempt) {
        const Result<bool> verified = fill();
        if (!verified) {
            if (!worth_retrying(verified.error(), attempt))
                return std::unexpected(verified.error());
        } else if (*verified) {
            return {};
        } else {
            TRY(empty_partial());
            if (attempt == last_attempt)
                return fail(ErrorKind::Integrity, "Контрольная сумма файла не совпала: {}", file_name(job_.target));
        }
        TRY(backoff(attempt, cancel_));
    }
}

Result<bool> FileDownload::fill() {
    TRY(cancel_.check());
    const std::uint64_t offset = TRY(resume_offset());
    if (offset == job_.size) {
        // Opened first, so that nothing else but a regular file of our own is read. Settling flushes it.
        const auto file = TRY(open_partial());
        const bool complete = TRY(is_complete(partial_));
        if (complete)
            return true;
    }
    const std::uint64_t expected = job_.size.value_or(assumed_size);
    TRY(files::ensure_space(partial_, expected - std::min(expected, offset)));

    base::Url url = TRY(downloader_.validate(job_.url));
    auto stream = TRY(downloader_.get(std::move(url), offset, cancel_));
    const std::uint64_t start = TRY(judge(stream.head(), offset));
    TRY(receive(stream, start));
    return is_complete(partial_);
}

Result<std::uint64_t> FileDownload::resume_offset() const {
    const auto found = TRY(files::checked_metadata(partial_));
    return found && found->size <= job_.size.value_or(max_unknown_size) ? found->size : 0;
}

Result<std::uint64_t> FileDownload::judge(const base::http::Head& head, std::uint64_t offset) const {
    if (head.status == range_not_satisfiable) {
        TRY(empty_partial());
        return fail(ErrorKind::Network, "Сервер отклонил Range; файл будет получен заново.");
    }
    if (!head.ok())
        return std::unexpected(http_error(head.status));

    if (head.status == partial_content) {
        const auto range = head.header("Content-Range");
        if (!range || !is_visible_ascii(*range))
            return fail(ErrorKind::Integrity, "Сервер не подтвердил диапазон загрузки.");
        TRY(validate_range(*range, offset, job_.size));
    } else {
        offset = 0;
    }

    if (head.content_length) {
        if (job_.size && *head.content_length != *job_.size - offset)
            return fail(ErrorKind::Integrity, "Размер ответа не совпадает с метаданными.");
        TRY(files::ensure_space(partial_, *head.content_length));
    }
    return offset;
}

Result<void> FileDownload::receive(base::http::Stream& stream, std::uint64_t offset) {
    const auto file = TRY(open_partial());
    const files::Metadata found = TRY(files::metadata(file));
    if (found.size != offset) {
        if (offset > 0)
            return invalid("Размер частичной загрузки изменился.");
        TRY(file.truncate(0));
    }
    TRY(file.seek(offset));
    statistics_.advance(job_.target, offset, 0);

    const std::uint64_t limit = job_.size.value_or(max_unknown_size);
    for (std::uint64_t length = offset;;) {
        const auto piece = stream.read();
        if (!piece)
            return transfer_error(piece.error(), cancel_);
        if (piece->empty())
            break;
        if (piece->size() > limit - length)
            return fail(ErrorKind::Integrity, "Ответ превысил ожидаемый размер файла.");
        TRY(file.write_all(*piece));
        length += piece->size();
        statistics_.advance(job_.target, length, piece->size());
    }
    return {};
}

/// Whatever was planted at the partial path, writing to it must change no other file.
Result<base::Descriptor> FileDownload::open_partial() const {
    const auto irregular = [] { return invalid("Частичная загрузка должна быть обычным файлом."); };
    const auto planted = TRY(files::checked_metadata(partial_));
    if (planted && !planted->is_file())
        return irregular();
    auto file = TRY(base::Descriptor::open(partial_, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK));
    const files::Metadata opened = TRY(files::metadata(file));
    if (!opened.is_file())
        return irregular();
    if (opened.links > 1)
        return invalid("У частичной загрузки обнаружена жёсткая ссылка.");
    return file;
}

Result<void> FileDownload::empty_partial() const {
    const auto file = TRY(open_partial());
    TRY(file.truncate(0));
    return {};
}

Result<bool> FileDownload::is_complete(const fs::path& path) const {
    return existing_matches(path, job_.size, job_.checksum, cancel_);
}

} // namespace game::download
