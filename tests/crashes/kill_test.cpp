#include "road.h"

#include "base/deployment.h"
#include "base/digest.h"
#include "game/install/check.h"
#include "game/pack/verify.h"
#include "platform/child.h"
#include "sandbox/archives.h"
#include "sandbox/services/addon_catalog.h"
#include "sandbox/services/game_publisher.h"
#include "sandbox/services/java_vendor.h"
#include "sandbox/services/loader_repository.h"
#include "sandbox/services/modpack.h"
#include "support/files.h"
#include "support/results.h"

#include <regex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace crashes {
namespace {

using namespace std::chrono_literals;
using sandbox::Modpack;
using support::must;
using support::read_file;
using support::succeeded;
using support::write_file;
namespace fault = sandbox::fault;

/// Contents by path relative to some folder.
using Tree = std::map<std::string, std::string>;

/// The outside world of a first install, a pack upgrade and the add-ons page.
struct World {
    sandbox::Sandbox box;
    sandbox::GamePublisher& publisher = box.add<sandbox::GamePublisher>();
    sandbox::LoaderRepository& loader = box.add<sandbox::LoaderRepository>();
    sandbox::JavaVendor& vendor = box.add<sandbox::JavaVendor>();
    Modpack& modpack = box.add<Modpack>();
    sandbox::AddonCatalog& catalog = box.add<sandbox::AddonCatalog>();
};

// Where a road is killed. Nothing of the launcher knows of them: the parent watches the services and the folder.

/// Once an answer of the address stalls, before its body or after `after_bytes` of it. The first `passing` requests
/// for the address are answered as usual.
struct Stalled {
    std::string (*address)(const World&);
    std::optional<std::size_t> after_bytes;
    int passing = 0;
};

/// Once a folder, relative to the client folder, has an entry whose name starts with `prefix`.
struct Appears {
    const char* folder;
    const char* prefix;
};

/// Once a file, relative to the client folder, is another than it was: written anew or moved into place.
struct Replaced {
    const char* file;
};

using KillPoint = std::variant<Stalled, Appears, Replaced>;

enum class Road { FirstInstall, PackUpgrade, ResourcePackReplacement, ModReplacement };

struct Row {
    const char* name;
    Road road;
    KillPoint point;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

std::string java_archive(const World&) {
    return std::string(sandbox::JavaVendor::storage_url);
}

std::string loader_installer(const World&) {
    return sandbox::LoaderRepository::installer_url(sandbox::LoaderRepository::version);
}

std::string client_jar(const World& world) {
    return std::string(world.publisher.document()["downloads"]["client"]["url"].as_string().value());
}

std::string any_asset(const World&) {
    return fmt::format("{}/*", deployment::assets_url);
}

std::string pack_manifest(const World&) {
    return std::string(deployment::manifest_url);
}

std::string first_pack_file(const World&) {
    const Modpack::Release release = Modpack::first_release();
    return Modpack::file_url(release, release.file("mods/lanterns-1.0.jar"));
}

std::string next_pack_file(const World&) {
    const Modpack::Release release = Modpack::next_release();
    return Modpack::file_url(release, release.file("mods/ferries-1.0.jar"));
}

const Row rows[] = {
    {"JavaHalfDownloaded", Road::FirstInstall, Stalled{java_archive, 64}},
    {"JavaUnpackedLoaderNotFetched", Road::FirstInstall, Stalled{loader_installer}},
    {"ClientJarHalfDownloaded", Road::FirstInstall, Stalled{client_jar, 64}},
    {"AssetsHalfFetched", Road::FirstInstall, Stalled{any_asset, {}, 120}},
    {"SecondProcessorRunning", Road::FirstInstall, Appears{"profiles/main/logs", "neoforge-21.1.266-step-2"}},
    {"ClientCommittedPackNotFetched", Road::FirstInstall, Stalled{pack_manifest}},
    {"PackFileHalfDownloaded", Road::FirstInstall, Stalled{first_pack_file, 16}},
    {"PackQueued", Road::FirstInstall, Appears{"profiles/main", "pending-pack.json"}},
    {"PackModInPlace", Road::FirstInstall, Appears{"profiles/main/game/mods", "windmills-1.0.jar"}},

    {"NextPackFileHalfDownloaded", Road::PackUpgrade, Stalled{next_pack_file, 16}},
    {"UpgradeQueued", Road::PackUpgrade, Appears{"profiles/main", "pending-pack.json"}},
    {"FirstBackupStarted", Road::PackUpgrade, Appears{"profiles/main/backups", ""}},
    {"NewModInPlace", Road::PackUpgrade, Appears{"profiles/main/game/mods", "ferries-1.0.jar"}},
    {"PackRecordReplaced", Road::PackUpgrade, Replaced{"profiles/main/pack.json"}},

    {"NewResourcePackBeingCopied", Road::ResourcePackReplacement,
     Appears{"profiles/main/game/resourcepacks", ".appearance-"}},
    {"OldResourcePackBeingBackedUp", Road::ResourcePackReplacement, Appears{"profiles/main/appearance-backups", ""}},
    {"NewModBeingCopied", Road::ModReplacement, Appears{"profiles/main/game/mods", ".appearance-"}},
    {"OldModBeingBackedUp", Road::ModReplacement, Appears{"profiles/main/appearance-backups", ""}},
    {"ReplacedModInPlace", Road::ModReplacement, Replaced{"profiles/main/game/mods/own-mod.jar"}},
};

/// What `prepare` leaves of the player's in the game folder.
const std::string_view players_files[] = {
    "config/windmills-common.toml", "config/lanterns-client.toml",   "options.txt",
    "saves/Tavrel/level.dat",       "saves/Tavrel/region/r.0.0.mca", "mods/own-mod.jar",
    "resourcepacks/Mine.zip",
};

std::string big_resource_pack(std::string_view name) {
    return sandbox::make_zip({{"pack.mcmeta", R"({"pack": {"description": "mine", "pack_format": 34}})"},
                              {"assets/minecraft/textures/block/stone.png", sandbox::noise(name, 16 << 20)}});
}

std::string big_mod(std::string_view name) {
    return sandbox::make_zip({{"META-INF/neoforge.mods.toml", "[[mods]]\nmodId = \"own\"\n"},
                              {"own/data.bin", sandbox::noise(name, 16 << 20)}});
}

/// The bytes of a small file, and the digest of a large one, so that a failure stays readable.
std::string summary(const fs::path& file) {
    const std::string bytes = read_file(file);
    if (bytes.size() <= 256 && !bytes.contains('\0'))
        return bytes;
    return fmt::format("{} bytes, SHA-256 {}", bytes.size(), base::sha256(bytes));
}

/// A file that the launcher writes before moving it into place. One that a killed run leaves behind is never read
/// again: nothing that the game or the launcher looks for has such a name.
bool is_temporary(const fs::path& file) {
    static const std::regex name(R"(\..*-[0-9a-f]{16}\.tmp)");
    return std::regex_match(file.filename().string(), name);
}

/// The files below `folder` but for temporary ones.
Tree files_below(const fs::path& folder) {
    Tree tree;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && !is_temporary(entry.path()))
                tree[entry.path().lexically_relative(folder)] = summary(entry.path());
    return tree;
}

/// How a file of the game folder is known below a backup folder: after the name of the backup's own folder.
using Backups = std::multimap<std::string, std::string>;

Backups backups_below(const fs::path& folder) {
    Backups saved;
    for (const auto& [path, bytes] : files_below(folder))
        saved.emplace(path.substr(path.find('/') + 1), bytes);
    return saved;
}

/// One client folder, as a row sees it.
struct Client {
    fs::path root;

    fs::path in_game(std::string_view path) const { return root / "profiles/main/game" / path; }
    Tree game_files() const { return files_below(root / "profiles/main/game"); }

    /// Of the modpack's transactions and of the add-ons page together.
    Backups backups() const {
        Backups saved = backups_below(root / "profiles/main/backups");
        saved.merge(backups_below(root / "profiles/main/appearance-backups"));
        return saved;
    }
};

class Killed : public testing::TestWithParam<Row> {
protected:
    Killed() { world.box.enter(); }

    /// Lays out the folder that the road starts from, in this process. For every road but the first install, that is
    /// a client with the first pack, which the player has played and changed.
    void prepare(const Client& client) {
        if (GetParam().road == Road::FirstInstall)
            return;
        must(take_step(client.root, "install"));
        write_file(client.in_game("config/windmills-common.toml"), "speed = 5\n# mine\n");
        write_file(client.in_game("config/lanterns-client.toml"), "flicker = false\n# mine\n");
        write_file(client.in_game("options.txt"), read_file(client.in_game("options.txt")) + "fov:0.25\n");
        write_file(client.in_game("saves/Tavrel/level.dat"), sandbox::noise("level", 4096));
        write_file(client.in_game("saves/Tavrel/region/r.0.0.mca"), sandbox::noise("region", 64 << 10));
        must(take_step(client.root, "replace-mod=" + (downloads / "old/own-mod.jar").string()));
        must(take_step(client.root, "replace-pack=" + (downloads / "old/Mine.zip").string()));
    }

    /// The requests that make the road, and those that the player makes when the launcher is started again.
    std::vector<std::string> steps() const {
        switch (GetParam().road) {
        case Road::FirstInstall:
            return {"install"};
        case Road::PackUpgrade:
            return {"updates"};
        case Road::ResourcePackReplacement:
            return {"replace-pack=" + (downloads / "new/Mine.zip").string()};
        case Road::ModReplacement:
            return {"replace-mod=" + (downloads / "new/own-mod.jar").string()};
        }
        std::unreachable();
    }

    std::vector<std::string> next_run() const {
        std::vector<std::string> requests = steps();
        requests.insert(requests.begin(), "boot");
        return requests;
    }

    /// The road in a child of its own, which leads a process group with whatever it starts.
    platform::Child start(const Client& client, const std::vector<std::string>& requests) {
        const auto output = base::Descriptor::open(log(), O_WRONLY | O_CREAT | O_TRUNC).value();
        std::vector<std::string> arguments{client.root.string()};
        arguments.insert(arguments.end(), requests.begin(), requests.end());
        return platform::Child::spawn({.program = ROAD_PROGRAM,
                                       .arguments = std::move(arguments),
                                       .environment = world.box.environment(),
                                       .output = platform::Stdio::to(output),
                                       .errors = platform::Stdio::to(output),
                                       .own_process_group = true,
                                       .kill_on_destruction = true})
            .value();
    }

    /// Runs the requests to their end; false when they fail or hang.
    testing::AssertionResult finish(const Client& client, const std::vector<std::string>& requests) {
        auto child = start(client, requests);
        const auto status = child.wait_for(2min).value();
        if (!status)
            return testing::AssertionFailure() << "still running:\n" << read_file(log());
        if (!status->success())
            return testing::AssertionFailure() << status->text() << ":\n" << read_file(log());
        return testing::AssertionSuccess();
    }

    std::function<bool()> watch(const Client& client, const KillPoint& point) {
        if (const auto* stalled = std::get_if<Stalled>(&point)) {
            const std::string address = stalled->address(world);
            if (stalled->passing > 0)
                world.box.inject(address, fault::IgnoreRange{}, stalled->passing);
            world.box.inject(address, fault::Stall{stalled->after_bytes});
            return [this] { return world.box.stalled() > 0; };
        }
        if (const auto* appears = std::get_if<Appears>(&point))
            return [folder = client.root / appears->folder, prefix = std::string(appears->prefix)] {
                std::error_code missing;
                for (const auto& entry : fs::directory_iterator(folder, missing))
                    if (entry.path().filename().string().starts_with(prefix))
                        return true;
                return false;
            };
        const fs::path file = client.root / std::get<Replaced>(point).file;
        return [file, before = identity(file)] { return identity(file) != before; };
    }

    /// The file's inode and time of change; zeros when it is missing.
    static std::pair<ino_t, std::int64_t> identity(const fs::path& file) {
        struct stat status {};
        if (::stat(file.c_str(), &status) != 0)
            return {};
        return {status.st_ino, status.st_ctim.tv_sec * 1'000'000'000 + status.st_ctim.tv_nsec};
    }

    /// Starts the road, kills its process group with SIGKILL at the kill point, and lets the services go on.
    void kill_at(const Client& client, const KillPoint& point) {
        const auto reached = watch(client, point);
        auto child = start(client, steps());
        const auto deadline = std::chrono::steady_clock::now() + 1min;
        while (!reached()) {
            ASSERT_FALSE(child.try_wait().value()) << "The road ended before its kill point:\n" << read_file(log());
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "The kill point was never reached.";
            std::this_thread::sleep_for(100us);
        }
        child.kill();
        EXPECT_EQ(child.wait().value().signal, SIGKILL) << read_file(log());
        world.box.clear_faults();
    }

    fs::path log() const { return dir / "road.log"; }

    World world;
    support::TempDir dir;
    fs::path downloads = dir / "downloads";
    const Client client{dir / "client"};
    /// The same road, never killed.
    const Client reference{dir / "reference"};
};

TEST_P(Killed, TheNextRunEndsWithAVerifiedClientAndEveryFileOfThePlayers) {
    const Row& row = GetParam();
    write_file(downloads / "old/own-mod.jar", big_mod("old"));
    write_file(downloads / "old/Mine.zip", big_resource_pack("old"));
    prepare(client);
    prepare(reference);
    ASSERT_EQ(client.game_files(), reference.game_files());
    Tree players;
    for (const auto& [path, bytes] : client.game_files())
        if (std::ranges::find(players_files, path) != std::end(players_files))
            players[path] = bytes;

    write_file(downloads / "new/own-mod.jar", big_mod("new"));
    write_file(downloads / "new/Mine.zip", big_resource_pack("new"));
    if (row.road == Road::PackUpgrade)
        world.modpack.publish(Modpack::next_release());
    ASSERT_TRUE(finish(reference, steps()));

    kill_at(client, row.point);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(finish(client, next_run()));

    const game::install::Manager manager(client.root);
    EXPECT_TRUE(succeeded(game::install::check_files(manager, {}, [](const auto&) {})));
    EXPECT_TRUE(succeeded(game::pack::verify_pack(manager, {})));
    const Tree after = client.game_files();
    EXPECT_EQ(after, reference.game_files());
    const Backups saved = client.backups();
    EXPECT_THAT(saved, testing::IsSupersetOf(reference.backups()));

    // Whatever the road changed of the player's is backed up as it was.
    for (const auto& [path, bytes] : players) {
        const auto now = after.find(path);
        const bool kept = now != after.end() && now->second == bytes;
        const auto [first, last] = saved.equal_range(path);
        const bool backed_up = std::any_of(first, last, [&](const auto& backup) { return backup.second == bytes; });
        EXPECT_TRUE(kept || backed_up) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, Killed, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
} // namespace crashes
