#include "game/download/downloader.h"

#include "base/stop.h"
#include "game/download/file_download.h"

#include <semaphore>
#include <thread>

namespace game::download {
namespace {

constexpr std::size_t parallel_downloads = 4;
/// Files waiting for the disk to take them, beyond those being fetched. A disk commits many flushes as one.
constexpr std::size_t parallel_flushes = 28;

Result<std::vector<Job>> distinct_jobs(const Downloader& downloader, std::vector<Job> jobs) {
    std::vector<Job> distinct;
    std::map<fs::path, std::size_t> places;
    for (auto& job : jobs) {
        TRY(downloader.validate(job.url));
        TRY(job.checksum.validate());
        const auto [place, is_new] = places.try_emplace(job.target.lexically_normal(), distinct.size());
        if (is_new)
            distinct.push_back(std::move(job));
        else if (const Job& first = distinct[place->second]; first.checksum != job.checksum || first.size != job.size)
            return invalid("Противоречивые метаданные одного файла.");
    }
    return distinct;
}

/// Runs the jobs in list order, fetching a few at a time, and flushing more while the next ones are fetched. The
/// first failure stops the others and is the result.
Result<void> download_all(const Downloader& downloader, const std::vector<Job>& jobs, Statistics& statistics,
                          const Cancel& cancel) {
    const Cancel abandon;
    const base::StopCallback pass_on(cancel.token(), [&] { abandon.request(CancelMode::Stop); });
    std::counting_semaphore<parallel_downloads> fetching(parallel_downloads);
    std::atomic<std::size_t> next = 0;
    std::once_flag first_failure;
    Result<void> outcome;

    const auto give_up = [&](Result<void> failure) {
        std::call_once(first_failure, [&] { outcome = std::move(failure); });
        abandon.request(CancelMode::Stop);
    };
    // A job is taken only with a place to fetch it, so that they start in list order, and a failure stops the others
    // before its place is handed on.
    const auto work = [&] {
        while (true) {
            fetching.acquire();
            const std::size_t index = next++;
            if (index >= jobs.size()) {
                fetching.release();
                return;
            }
            FileDownload download(downloader, jobs[index], statistics, abandon);
            const Result<bool> fetched = download.fetch();
            if (!fetched)
                give_up(std::unexpected(fetched.error()));
            fetching.release();
            if (!fetched)
                return;
            if (auto settled = *fetched ? download.settle() : Result<void>(); !settled) {
                give_up(std::move(settled));
                return;
            }
        }
    };
    std::vector<base::Thread> threads;
    while (threads.size() < std::min(parallel_downloads + parallel_flushes, jobs.size()))
        threads.emplace_back(work);
    threads.clear();
    return outcome;
}

} // namespace

Result<void> Downloader::batch(std::vector<Job> jobs, std::string title, const Cancel& cancel,
                               const ProgressCallback& progress) const {
    const std::vector<Job> distinct = TRY(distinct_jobs(*this, std::move(jobs)));
    Statistics statistics(distinct, std::move(title), progress);
    statistics.report();
    TRY(download_all(*this, distinct, statistics, cancel));
    statistics.report();
    return {};
}

} // namespace game::download
