#pragma once

#include "held.h"
#include "road.h"

#include "base/deployment.h"
#include "base/descriptor.h"
#include "base/digest.h"
#include "platform/child.h"
#include "sandbox/archives.h"
#include "sandbox/services/addon_catalog.h"
#include "sandbox/services/game_publisher.h"
#include "sandbox/services/java_vendor.h"
#include "sandbox/services/loader_repository.h"
#include "sandbox/services/modpack.h"
#include "support/files.h"
#include "support/results.h"
#include "support/sandbox.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <thread>
#include <variant>

#include <fcntl.h>
#include <sys/stat.h>

/// What the tests that break into a road share: its outside world, the folder it starts from, the points at which it
/// is interrupted, and the view of a client folder that they compare.
namespace crashes {

using namespace std::chrono_literals;

/// Contents by path relative to some folder.
using Tree = std::map<std::string, std::string>;

/// The outside world of a first install, a pack upgrade and the add-ons page.
struct World {
    support::Sandbox box;
    sandbox::GamePublisher& publisher = box.add<sandbox::GamePublisher>();
    sandbox::LoaderRepository& loader = box.add<sandbox::LoaderRepository>();
    sandbox::JavaVendor& vendor = box.add<sandbox::JavaVendor>();
    sandbox::Modpack& modpack = box.add<sandbox::Modpack>();
    sandbox::AddonCatalog& catalog = box.add<sandbox::AddonCatalog>();
};

// Where a road is interrupted. Nothing of the launcher knows of them: the parent watches the services and the folder.

/// Once an answer of the address stalls, before its body or after `after_bytes` of it. The first `passing` requests
/// for the address are answered as usual.
struct Stalled {
    std::string (*address)(const World&);
    std::optional<std::size_t> after_bytes;
    int passing = 0;
};

/// Once a folder, relative to the client folder, has an entry whose name starts with `prefix`: the instant after the
/// system call that made it appear, or the start when it is there already. A "*" in the folder stands for any name.
struct Appears {
    const char* folder;
    const char* prefix;
};

/// Once a file, relative to the client folder, is another than it was, written anew or moved into place: the instant
/// after the system call that changed it.
struct Replaced {
    const char* file;
};

/// Once an answer stalls and the file that it goes to has appeared.
struct StalledInto {
    Stalled answer;
    Appears file;
};

/// Once the road has just renamed another file onto a file, relative to the client folder, for the `times`th time.
struct RenamedOnto {
    const char* file;
    int times = 1;
};

/// Before the road starts.
struct Outset {};

using Point = std::variant<Stalled, Appears, Replaced, StalledInto, RenamedOnto, Outset>;

/// The point as a failure names what the road did not reach.
inline std::string describe(const Point& point, const World& world) {
    const auto stalled = [&](const Stalled& at) {
        const std::string answer = fmt::format("a stalled answer of {}", at.address(world));
        return at.after_bytes ? fmt::format("{} after {} bytes", answer, *at.after_bytes) : answer;
    };
    const auto appears = [](const Appears& at) {
        return fmt::format("an entry of {} whose name starts with \"{}\"", at.folder, at.prefix);
    };
    return std::visit(
        [&](const auto& at) -> std::string {
            using Kind = std::decay_t<decltype(at)>;
            if constexpr (std::is_same_v<Kind, Stalled>)
                return stalled(at);
            else if constexpr (std::is_same_v<Kind, Appears>)
                return appears(at);
            else if constexpr (std::is_same_v<Kind, Replaced>)
                return fmt::format("{} written anew or replaced", at.file);
            else if constexpr (std::is_same_v<Kind, StalledInto>)
                return fmt::format("{}, and {}", stalled(at.answer), appears(at.file));
            else if constexpr (std::is_same_v<Kind, RenamedOnto>)
                return fmt::format("another file renamed onto {}, {} times", at.file, at.times);
            else
                return "its start";
        },
        point);
}

enum class Road {
    FirstInstall,
    PackUpgrade,
    ResourcePackReplacement,
    ModReplacement,
    /// The player's mod replaced, and the old one put back.
    ModReplacedAndBack,
    CatalogModInstall,
    CatalogModRemoval,
    SettingsChange,
    SkinChange,
};

/// A mod of the catalog that is a file alone, and one that comes with a library.
inline constexpr std::string_view catalog_mod = "swift-chunks";
inline constexpr std::string_view catalog_mod_with_library = "trail-map";

inline std::string java_archive(const World&) {
    return std::string(sandbox::JavaVendor::storage_url);
}

inline std::string loader_installer(const World&) {
    return sandbox::LoaderRepository::installer_url(sandbox::LoaderRepository::version);
}

inline std::string client_jar(const World& world) {
    return std::string(world.publisher.document()["downloads"]["client"]["url"].as_string().value());
}

inline std::string any_asset(const World&) {
    return fmt::format("{}/*", deployment::assets_url);
}

inline std::string catalog_mod_file(const World& world) {
    return world.catalog.addon(catalog_mod).files.front().url();
}

inline std::string pack_manifest(const World&) {
    return std::string(deployment::manifest_url);
}

inline std::string first_pack_file(const World&) {
    const sandbox::Modpack::Release release = sandbox::Modpack::first_release();
    return sandbox::Modpack::file_url(release, release.file("mods/lanterns-1.0.jar"));
}

inline std::string next_pack_file(const World&) {
    const sandbox::Modpack::Release release = sandbox::Modpack::next_release();
    return sandbox::Modpack::file_url(release, release.file("mods/ferries-1.0.jar"));
}

/// What `Roads::prepare` leaves of the player's in the game folder.
inline constexpr std::string_view players_files[] = {
    "config/windmills-common.toml", "config/lanterns-client.toml",   "options.txt",
    "saves/Tavrel/level.dat",       "saves/Tavrel/region/r.0.0.mca", "mods/own-mod.jar",
    "resourcepacks/Mine.zip",
};

inline std::string big_resource_pack(std::string_view name) {
    return sandbox::make_zip({{"pack.mcmeta", R"({"pack": {"description": "mine", "pack_format": 34}})"},
                              {"assets/minecraft/textures/block/stone.png", sandbox::noise(name, 16 << 20)}});
}

inline std::string big_mod(std::string_view name) {
    return sandbox::make_zip({{"META-INF/neoforge.mods.toml", "[[mods]]\nmodId = \"own\"\n"},
                              {"own/data.bin", sandbox::noise(name, 16 << 20)}});
}

/// The bytes of a small file, and the digest of a large one, so that a failure stays readable.
inline std::string summary(const fs::path& file) {
    const std::string bytes = support::read_file(file);
    if (bytes.size() <= 256 && !bytes.contains('\0'))
        return bytes;
    return fmt::format("{} bytes, SHA-256 {}", bytes.size(), base::sha256(bytes));
}

/// A file that the launcher writes before moving it into place. One that an interrupted run leaves behind is never
/// read again: nothing that the game or the launcher looks for has such a name.
inline bool is_temporary(const fs::path& file) {
    static const std::regex name(R"(\..*-[0-9a-f]{16}\.tmp)");
    return std::regex_match(file.filename().string(), name);
}

/// The files below `folder` but for temporary ones.
inline Tree files_below(const fs::path& folder) {
    Tree tree;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && !is_temporary(entry.path()))
                tree[entry.path().lexically_relative(folder)] = summary(entry.path());
    return tree;
}

/// How a file of the game folder is known below a backup folder: after the name of the backup's own folder.
using Backups = std::multimap<std::string, std::string>;

inline Backups backups_below(const fs::path& folder) {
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

    /// The names in the installations folder: whole clients, and the one being staged.
    std::vector<std::string> installations() const {
        std::vector<std::string> names;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(root / "profiles/main/installations", missing))
            names.push_back(entry.path().filename());
        return names;
    }

    /// Of the modpack's transactions and of the add-ons page together.
    Backups backups() const {
        Backups saved = backups_below(root / "profiles/main/backups");
        saved.merge(backups_below(root / "profiles/main/appearance-backups"));
        return saved;
    }
};

/// The world, the downloads that the player picks, and the road in a child of its own.
class Roads {
protected:
    Roads() { world.box.enter(); }
    virtual ~Roads() = default;

    /// Lays out the folder that the road starts from, in this process. For every road but the first install, that is
    /// a client with the first pack, which the player has played and changed.
    void prepare(const Client& client, Road road) {
        if (road == Road::FirstInstall)
            return;
        support::must(take_step(client.root, "install"));
        support::write_file(client.in_game("config/windmills-common.toml"), "speed = 5\n# mine\n");
        support::write_file(client.in_game("config/lanterns-client.toml"), "flicker = false\n# mine\n");
        support::write_file(client.in_game("options.txt"),
                            support::read_file(client.in_game("options.txt")) + "fov:0.25\n");
        support::write_file(client.in_game("saves/Tavrel/level.dat"), sandbox::noise("level", 4096));
        support::write_file(client.in_game("saves/Tavrel/region/r.0.0.mca"), sandbox::noise("region", 64 << 10));
        support::must(take_step(client.root, "replace-mod=" + (downloads / "old/own-mod.jar").string()));
        support::must(take_step(client.root, "replace-pack=" + (downloads / "old/Mine.zip").string()));
        if (road == Road::CatalogModRemoval)
            support::must(take_step(client.root, fmt::format("install-addon={}", catalog_mod_with_library)));
    }

    /// The requests that make the road, and those that the player makes when the launcher is started again.
    std::vector<std::string> steps(Road road) const {
        switch (road) {
        case Road::FirstInstall:
            return {"install"};
        case Road::PackUpgrade:
            return {"updates"};
        case Road::ResourcePackReplacement:
            return {"replace-pack=" + (downloads / "new/Mine.zip").string()};
        case Road::ModReplacement:
            return {"replace-mod=" + (downloads / "new/own-mod.jar").string()};
        case Road::ModReplacedAndBack:
            return {"replace-mod=" + (downloads / "new/own-mod.jar").string(),
                    "replace-mod=" + (downloads / "old/own-mod.jar").string()};
        case Road::CatalogModInstall:
            return {fmt::format("install-addon={}", catalog_mod)};
        case Road::CatalogModRemoval:
            return {fmt::format("remove-mod={}", catalog_mod_with_library)};
        case Road::SettingsChange:
            return {"settings"};
        case Road::SkinChange:
            return {"skin"};
        }
        std::unreachable();
    }

    std::vector<std::string> next_run(Road road) const {
        std::vector<std::string> requests = steps(road);
        requests.insert(requests.begin(), "boot");
        return requests;
    }

    /// What steers the road's child into the sandbox.
    virtual platform::Environment environment(const Client& client) const {
        std::ignore = client;
        return world.box.environment();
    }

    /// The road in a child of its own, which leads a process group with whatever it starts.
    platform::Child start(const Client& client, const std::vector<std::string>& requests) {
        const auto output = base::Descriptor::open(log(), O_WRONLY | O_CREAT | O_TRUNC).value();
        std::vector<std::string> arguments{client.root.string()};
        if (held_)
            arguments.insert(arguments.begin(), "--stopped");
        arguments.insert(arguments.end(), requests.begin(), requests.end());
        auto child = platform::Child::spawn({.program = ROAD_PROGRAM,
                                             .arguments = std::move(arguments),
                                             .environment = environment(client),
                                             .output = platform::Stdio::to(output),
                                             .errors = platform::Stdio::to(output),
                                             .own_process_group = true,
                                             .kill_on_destruction = true})
                         .value();
        if (held_)
            held_->take(child.pid());
        return child;
    }

    /// Runs the requests to their end; false when they fail or hang.
    testing::AssertionResult finish(const Client& client, const std::vector<std::string>& requests) {
        auto child = start(client, requests);
        const auto status = child.wait_for(2min).value();
        if (!status)
            return testing::AssertionFailure() << "still running:\n" << support::read_file(log());
        if (!status->success())
            return testing::AssertionFailure() << status->text() << ":\n" << support::read_file(log());
        return testing::AssertionSuccess();
    }

    /// Whether the road has reached the point, which it asks again and again. At a point that no stalled answer holds,
    /// the road is held by its tracer; `start` then starts it stopped, to be traced from its first instruction.
    std::function<bool()> watch(const Client& client, const Point& point) {
        if (const auto* stalled = std::get_if<Stalled>(&point)) {
            const std::string address = stalled->address(world);
            if (stalled->passing > 0)
                world.box.inject(address, sandbox::fault::IgnoreRange{}, stalled->passing);
            world.box.inject(address, sandbox::fault::Stall{stalled->after_bytes});
            return [this] { return world.box.stalled() > 0; };
        }
        // The stalled answer holds the road, and the file that it goes to stays.
        if (const auto* into = std::get_if<StalledInto>(&point))
            return [client, stalled = watch(client, into->answer), file = into->file] {
                return stalled() && appeared(client, file).has_value();
            };
        if (const auto* appears = std::get_if<Appears>(&point))
            return hold(point, [client, appears = *appears] { return appeared(client, appears).has_value(); });
        if (const auto* replaced = std::get_if<Replaced>(&point)) {
            const fs::path file = client.root / replaced->file;
            return hold(point, [file, before = identity(file)] { return identity(file) != before; });
        }
        if (const auto* onto = std::get_if<RenamedOnto>(&point)) {
            const fs::path file = client.root / onto->file;
            // Looked at after each change of names, so that each rename onto the file is counted.
            return hold(point, [file, times = onto->times, last = identity(file), renamed = 0]() mutable {
                const auto now = identity(file);
                renamed += std::exchange(last, now) != now ? 1 : 0;
                return renamed == times;
            });
        }
        return [] { return true; };
    }

    /// Waits until the road that `start` started has reached the point that `reached`, made by `watch`, looks for.
    /// Fails, saying what it waited for, when the road ends first or takes too long; a traced road that takes too
    /// long is killed, and so is one whose threads the tracer cannot hold.
    testing::AssertionResult reach(const std::function<bool()>& reached, const Point& point, platform::Child& road) {
        const auto deadline = std::chrono::steady_clock::now() + reaching_the_point;
        while (!reached()) {
            if (const auto missed = held_ ? held_->missed() : std::nullopt)
                return testing::AssertionFailure()
                       << "The tracer killed the road after waiting in vain for " << *missed << ":\n"
                       << support::read_file(log());
            if (road.try_wait().value())
                return testing::AssertionFailure() << "The road ended before " << describe(point, world) << ":\n"
                                                   << support::read_file(log());
            if (std::chrono::steady_clock::now() > deadline)
                return testing::AssertionFailure()
                       << "The road did not reach " << describe(point, world) << " in " << reaching_the_point << ":\n"
                       << support::read_file(log());
            std::this_thread::sleep_for(100us);
        }
        return testing::AssertionSuccess();
    }

    /// Lets a road that a point holds go on, or clears away what remains of one that was killed. A wait for the end
    /// of a road that is still traced might never see it.
    void let_go() { held_.reset(); }

    /// Lets the road go at the end of the scope, before the child that was declared ahead of it is waited for.
    [[nodiscard]] auto letting_go() {
        return std::unique_ptr<Roads, void (*)(Roads*)>(this, [](Roads* roads) { roads->let_go(); });
    }

    /// The first entry that the point sees, if there is one yet.
    static std::optional<fs::path> appeared(const Client& client, const Appears& point) {
        std::vector<fs::path> folders{client.root};
        for (const auto& part : fs::path(point.folder)) {
            std::vector<fs::path> below;
            for (const auto& folder : folders) {
                std::error_code missing;
                if (part != "*")
                    below.push_back(folder / part);
                else
                    for (const auto& entry : fs::directory_iterator(folder, missing))
                        below.push_back(entry.path());
            }
            folders = std::move(below);
        }
        for (const auto& folder : folders) {
            std::error_code missing;
            for (const auto& entry : fs::directory_iterator(folder, missing))
                if (entry.path().filename().string().starts_with(point.prefix))
                    return entry.path();
        }
        return std::nullopt;
    }

    /// The file's inode and time of change; zeros when it is missing.
    static std::pair<ino_t, std::int64_t> identity(const fs::path& file) {
        struct stat status {};
        if (::stat(file.c_str(), &status) != 0)
            return {};
        return {status.st_ino, status.st_ctim.tv_sec * 1'000'000'000 + status.st_ctim.tv_nsec};
    }

    fs::path log() const { return dir / "road.log"; }

    World world;
    support::TempDir dir;
    fs::path downloads = dir / "downloads";
    /// The road, never interrupted.
    const Client reference{dir / "reference"};

private:
    std::function<bool()> hold(const Point& point, std::function<bool()> reached) {
        held_ = std::make_unique<Held>(describe(point, world), std::move(reached));
        return [this] { return held_->reached(); };
    }

    /// Traces the road that is started next, until `let_go`.
    std::unique_ptr<Held> held_;
};

} // namespace crashes
