#include "asset_sizes.h"
#include "bench.h"

#include "game/download/downloader.h"
#include "sandbox/archives.h"
#include "sandbox/sandbox.h"
#include "support/files.h"
#include "support/results.h"

#include <fmt/format.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using game::download::Job;

std::vector<Job> publish_assets(sandbox::Sandbox& box, const fs::path& folder) {
    std::vector<Job> jobs;
    for (const std::size_t size : bench::asset_sizes()) {
        std::string bytes = sandbox::noise(std::to_string(jobs.size()), size);
        const std::string hash = base::sha1(bytes);
        const std::string name = hash.substr(0, 2) + '/' + hash;
        jobs.push_back({"https://resources.download.minecraft.net/" + name, folder / name,
                        game::download::Checksum::sha1(hash), size});
        box.serve(jobs.back().url, std::move(bytes));
    }
    return jobs;
}

void download_with_curl(const fs::path& list) {
    const platform::Command curl{
        "curl", {"--parallel", "--parallel-max", "4", "--fail", "--fail-early", "--create-dirs", "--config", list}};
    if (!platform::run(curl, std::chrono::minutes(10)).value().status.success())
        throw std::runtime_error("curl failed");
}

/// Starts each round with no files, and with nothing of the last round left for the disk to do.
bench::Measure from_scratch(const fs::path& folder, std::function<void()> work) {
    return [folder, measure = bench::timed(std::move(work))] {
        fs::remove_all(folder);
        ::sync();
        return measure();
    };
}

const bench::Benchmark download("download", [] {
    const support::TempDir dir;
    const fs::path folder = dir / "objects";
    sandbox::Sandbox box;
    box.enter();
    const std::vector<Job> jobs = publish_assets(box, folder);

    std::string list;
    for (const auto& job : jobs)
        list += fmt::format("url = \"{}\"\noutput = \"{}\"\n", job.url, job.target.string());
    support::write_file(dir / "list", list);

    const auto ours = [&] { support::must(game::download::Downloader::installer().batch(jobs, "", {}, {})); };
    const auto curl = [&] { download_with_curl(dir / "list"); };
    return bench::compare(from_scratch(folder, ours), from_scratch(folder, curl), 3);
});

} // namespace
