#include "asset_sizes.h"
#include "bench.h"

#include "game/install/check.h"
#include "game/profile/inventory.h"
#include "sandbox/archives.h"
#include "support/game/client.h"
#include "support/results.h"

#include <fmt/format.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using support::must;

/// Installs the sandbox's client and gives it as many assets as the real one has. Returns the paths of all its files.
std::vector<fs::path> install_full_size(const support::Client& client) {
    const auto& manager = client.manager;
    auto installation = client.install();

    std::vector<std::string> objects;
    for (const std::size_t size : bench::asset_sizes()) {
        const auto hash = base::sha1(std::to_string(objects.size()));
        objects.push_back(fmt::format("objects/{}/{}", hash.substr(0, 2), hash));
        support::write_file(manager.assets_dir() / objects.back(), sandbox::noise(hash, size));
    }
    ::sync();
    installation.assets = must(game::profile::describe(manager.assets_dir(), objects, {}));
    auto profile = must(manager.load());
    profile.installation = installation;
    must(manager.save(profile));

    std::vector<fs::path> paths;
    for (const auto& file : installation.files)
        paths.push_back(must(manager.installation_dir(installation)) / file.path);
    for (const auto& file : installation.assets)
        paths.push_back(manager.assets_dir() / file.path);
    return paths;
}

/// Without a batch size xargs would start only as many processes as it needs command lines.
void hash_with_openssl(const fs::path& list) {
    const platform::Command xargs{
        "sh", {"-c", R"(xargs -0 -a "$0" -n 128 -P `nproc` openssl dgst -sha256 >/dev/null)", list}};
    if (!platform::run(xargs, std::chrono::minutes(10)).value().status.success())
        throw std::runtime_error("openssl failed");
}

const bench::Benchmark verify("verify", [] {
    const support::Client client;
    std::string list;
    for (const auto& path : install_full_size(client))
        list += path.string() + '\0';
    const auto list_file = client.manager.root() / "list";
    support::write_file(list_file, list);

    // The files check alone: the Java check that comes before it in Play starts a JVM, which is no hashing.
    const auto installation = *must(client.manager.load()).installation;
    const auto ours = [&] {
        const auto guard = must(client.manager.lock());
        must(game::install::verify_files(client.manager, installation, {}, support::ignore_progress));
    };
    return bench::compare(bench::timed(ours), bench::timed([&] { hash_with_openssl(list_file); }));
});

} // namespace
