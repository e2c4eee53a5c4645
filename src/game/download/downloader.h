#pragma once

#include "base/http.h"
#include "base/json.h"
#include "game/download/checksum.h"
#include "game/download/progress.h"

namespace game::download {

/// One file to download.
struct Job {
    std::string url;
    fs::path target;
    Checksum checksum;
    std::optional<std::uint64_t> size;
};

/// Whether the address is a plain HTTPS one on the list of outside download hosts.
bool trusted_url(const base::Url& url);

/// The failure for a status that is no success: `Network` when asking again may help, otherwise `Invalid`.
Error http_error(int status);

/// The hidden file beside `target` in which its download grows.
Result<fs::path> partial_path(const fs::path& target);

/// Fetches from the addresses it trusts, making up to three attempts. Copies share their connections, and any number
/// of threads may use one.
class Downloader {
public:
    /// For the outside hosts: every address, and every redirect, must pass `trusted_url`.
    static Downloader installer();

    /// For a modpack's source: only the origin of `source`, and no redirects.
    static Downloader scoped(const base::Url& source);

    /// The check that precedes every request.
    Result<base::Url> validate(std::string_view url) const;

    /// A small document of at most `limit` bytes.
    Result<std::string> fetch_bytes(std::string_view url, std::uint64_t limit, const Cancel& cancel) const;
    Result<json::Value> fetch_json(std::string_view url, const Cancel& cancel) const;

    /// Brings every target to its verified content, four at a time. A bad list is refused before any request. Files
    /// already in place are not fetched, and what an earlier run left in partial files is not fetched again.
    Result<void> batch(std::vector<Job> jobs, std::string title, const Cancel& cancel,
                       const ProgressCallback& progress) const;

private:
    friend class FileDownload;

    Downloader(std::optional<base::Url> scope, base::http::Options options);

    /// Requests the body from `offset` on, following the redirects that this downloader may follow.
    Result<base::http::Stream> get(base::Url url, std::uint64_t offset, const Cancel& cancel) const;

    Result<std::string> fetch_once(const base::Url& url, std::uint64_t limit, const Cancel& cancel) const;

    std::optional<base::Url> scope_;
    base::http::Client client_;
};

} // namespace game::download
