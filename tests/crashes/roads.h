#pragma once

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

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <variant>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

/// What the tests that break into a road share: its outside world, the folder it starts from, the points at which it
/// is interrupted, and the view of a client folder that they compare.
namespace crashes {

using namespace std::chrono_literals;

/// Contents by path relative to some folder.
using Tree = std::map<std::string, std::string>;

/// The outside world of a first install, a pack upgrade and the add-ons page.
struct World {
    sandbox::Sandbox box;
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

/// Once a folder, relative to the client folder, has an entry whose name starts with `prefix`.
struct Appears {
    const char* folder;
    const char* prefix;
};

/// Once a file, relative to the client folder, is another than it was: written anew or moved into place.
struct Replaced {
    const char* file;
};

/// Once an answer stalls and the file that it goes to has appeared.
struct StalledInto {
    Stalled answer;
    Appears file;
};

/// Once the road's first thread has just moved something into place in a folder, relative to the client folder,
/// under a name that starts with `prefix`: the instant between that rename and whatever the road does next. The
/// thread is held there, before its next system call, as a debugger would hold it.
struct Renamed {
    const char* folder;
    const char* prefix;
};

/// Once the road's first thread has just renamed another file onto a file, relative to the client folder, for the
/// `times`th time, and is held there as at `Renamed`.
struct RenamedOnto {
    const char* file;
    int times = 1;
};

/// Before the road starts.
struct Outset {};

using Point = std::variant<Stalled, Appears, Replaced, StalledInto, Renamed, RenamedOnto, Outset>;

/// The first thread of a running road, traced from one system call to the next until a rename has brought about what
/// `moved` looks for. Its other threads and children run untraced. The tracer takes every stop of the thread, so that
/// a wait for the road's end never sees one; the road goes on untraced when this is destroyed.
class HeldAfterRename {
public:
    explicit HeldAfterRename(std::function<bool()> moved) : moved_(std::move(moved)) {}

    ~HeldAfterRename() {
        if (road_ > 0 && !ended_)
            ::ptrace(PTRACE_DETACH, road_, nullptr, 0);
    }

    HeldAfterRename(const HeldAfterRename&) = delete;
    HeldAfterRename& operator=(const HeldAfterRename&) = delete;

    /// Follows the road for a few milliseconds at most; true once it is held. Between calls it stays stopped.
    bool reached(pid_t road) {
        if (held_ || ended_)
            return held_;
        if (road_ <= 0) {
            if (::ptrace(PTRACE_SEIZE, road, nullptr, PTRACE_O_TRACESYSGOOD) != 0 ||
                ::ptrace(PTRACE_INTERRUPT, road, nullptr, nullptr) != 0)
                throw std::runtime_error(fmt::format("cannot trace the road: {}", std::strerror(errno)));
            road_ = road;
            if (!next_stop())
                return false;
        }
        const auto until = std::chrono::steady_clock::now() + 20ms;
        while (std::chrono::steady_clock::now() < until) {
            ::ptrace(PTRACE_SYSCALL, road_, nullptr, std::exchange(signal_, 0));
            if (!next_stop())
                return false;
            if (WSTOPSIG(status_) != (SIGTRAP | 0x80)) {
                // A signal for the road, which it gets when it goes on; a stop of the tracer's own is let pass.
                if (status_ >> 16 != PTRACE_EVENT_STOP)
                    signal_ = WSTOPSIG(status_);
                continue;
            }
            __ptrace_syscall_info call{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, road_, sizeof call, &call) <= 0)
                continue;
            if (call.op == PTRACE_SYSCALL_INFO_ENTRY)
                renaming_ = is_rename(call.entry.nr);
            else if (call.op == PTRACE_SYSCALL_INFO_EXIT && std::exchange(renaming_, false) && !call.exit.is_error &&
                     moved_())
                return held_ = true;
        }
        return false;
    }

private:
    static bool is_rename(std::uint64_t call) {
#ifdef SYS_rename
        if (call == SYS_rename)
            return true;
#endif
        return call == SYS_renameat || call == SYS_renameat2;
    }

    /// Waits for the thread's next stop and takes it; false when the road ended instead, whose status is left for
    /// its own wait.
    bool next_stop() {
        siginfo_t info{};
        if (::waitid(P_PID, road_, &info, WEXITED | WSTOPPED | WNOWAIT) != 0 || info.si_code != CLD_TRAPPED) {
            ended_ = true;
            return false;
        }
        ::waitpid(road_, &status_, __WALL);
        return true;
    }

    std::function<bool()> moved_;
    pid_t road_ = -1;
    int status_ = 0;
    int signal_ = 0;
    bool renaming_ = false;
    bool held_ = false;
    bool ended_ = false;
};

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
        arguments.insert(arguments.end(), requests.begin(), requests.end());
        auto child = platform::Child::spawn({.program = ROAD_PROGRAM,
                                             .arguments = std::move(arguments),
                                             .environment = environment(client),
                                             .output = platform::Stdio::to(output),
                                             .errors = platform::Stdio::to(output),
                                             .own_process_group = true,
                                             .kill_on_destruction = true})
                         .value();
        road_ = child.pid();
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

    /// Whether the road has reached the point, which it asks again and again.
    std::function<bool()> watch(const Client& client, const Point& point) {
        if (const auto* stalled = std::get_if<Stalled>(&point)) {
            const std::string address = stalled->address(world);
            if (stalled->passing > 0)
                world.box.inject(address, sandbox::fault::IgnoreRange{}, stalled->passing);
            world.box.inject(address, sandbox::fault::Stall{stalled->after_bytes});
            return [this] { return world.box.stalled() > 0; };
        }
        if (const auto* appears = std::get_if<Appears>(&point))
            return [client, appears = *appears] { return appeared(client, appears).has_value(); };
        if (const auto* into = std::get_if<StalledInto>(&point))
            return [stalled = watch(client, into->answer), appears = watch(client, into->file)] {
                return stalled() && appears();
            };
        if (const auto* replaced = std::get_if<Replaced>(&point)) {
            const fs::path file = client.root / replaced->file;
            return [file, before = identity(file)] { return identity(file) != before; };
        }
        if (const auto* renamed = std::get_if<Renamed>(&point)) {
            held_ = std::make_unique<HeldAfterRename>([client, entry = Appears{renamed->folder, renamed->prefix}] {
                return appeared(client, entry).has_value();
            });
            return [this] { return held_->reached(road_); };
        }
        if (const auto* onto = std::get_if<RenamedOnto>(&point)) {
            const fs::path file = client.root / onto->file;
            held_ = std::make_unique<HeldAfterRename>(
                [file, times = onto->times, last = identity(file), renamed = 0]() mutable {
                    const auto now = identity(file);
                    renamed += std::exchange(last, now) != now ? 1 : 0;
                    return renamed == times;
                });
            return [this] { return held_->reached(road_); };
        }
        return [] { return true; };
    }

    /// Lets a road that a point holds go on.
    void let_go() { held_.reset(); }

    /// The first entry that the point sees, if there is one yet.
    static std::optional<fs::path> appeared(const Client& client, const Appears& point) {
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(client.root / point.folder, missing))
            if (entry.path().filename().string().starts_with(point.prefix))
                return entry.path();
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
    /// The process of the road that was started last.
    pid_t road_ = -1;
    std::unique_ptr<HeldAfterRename> held_;
};

} // namespace crashes
