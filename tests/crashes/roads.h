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
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <set>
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

/// The longest that a road may take to reach its point before a test gives up on it. A traced road waits for its
/// tracer at each system call, and on a loaded machine that takes its time.
inline constexpr auto reaching_the_point = 3min;

/// The threads of a road, traced from its start and from one system call to the next until one of them has brought
/// about what `reached` looks for. Then every thread is held where it is, before its next system call, as a debugger
/// would hold it, so that no load on the machine can let the road run past the point. The processes that the road
/// starts run untraced. The tracer takes every stop of the road, so that a wait for its end never sees one; the road
/// goes on untraced once this lets it go.
class Held {
public:
    explicit Held(std::function<bool()> reached) : reached_(std::move(reached)) {}
    ~Held() { let_go(); }

    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    /// Traces a road that has stopped itself before its first request, and lets it go on.
    void take(pid_t road) {
        siginfo_t info{};
        if (::waitid(P_PID, road, &info, WEXITED | WSTOPPED | WNOWAIT) != 0 || info.si_code != CLD_STOPPED)
            throw std::runtime_error("the road did not stop at its start");
        ::waitpid(road, nullptr, WUNTRACED);
        road_ = road;
        for (const auto& task : fs::directory_iterator(fmt::format("/proc/{}/task", road))) {
            const pid_t thread = std::stoi(task.path().filename());
            if (::ptrace(PTRACE_SEIZE, thread, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE) != 0)
                throw std::runtime_error(fmt::format("cannot trace the road: {}", std::strerror(errno)));
            threads_.insert(thread);
        }
        // Each thread stops once more for its tracer, which lets it go on from there.
        ::kill(road, SIGCONT);
        if (reached_()) {
            hold({});
            held_ = true;
        }
    }

    /// Follows the road until it is held, or ends, or it has taken too long; true when it is held. A road that was
    /// not held in time is stopped all the same, so that it cannot end unseen.
    bool reached() {
        const auto until = std::chrono::steady_clock::now() + reaching_the_point;
        while (!held_ && !ended_) {
            if (std::chrono::steady_clock::now() > until) {
                hold({});
                return false;
            }
            const auto stop = next_stop();
            if (!stop)
                break;
            if (changes_names(*stop) && reached_()) {
                hold({stop->thread});
                held_ = true;
                break;
            }
            resume(*stop);
        }
        return held_;
    }

    /// Lets the road go on untraced, each thread from where it was held. Of a road that was killed meanwhile, what
    /// remains of its threads is cleared away, so that a wait for its end sees it.
    void let_go() {
        if (road_ <= 0 || ended_)
            return;
        if (!holding_)
            hold({});
        for (const pid_t thread : threads_)
            if (::ptrace(PTRACE_DETACH, thread, nullptr, signals_[thread]) != 0 && thread != road_)
                ::waitpid(thread, nullptr, __WALL);
        threads_.clear();
        road_ = -1;
    }

private:
    struct Stop {
        pid_t thread;
        int status;
    };

    /// Waits for the next stop of any thread of the road and takes it. Threads that end are cleared away; when the
    /// road itself has ended, its status is left for its own wait.
    std::optional<Stop> next_stop() {
        while (true) {
            siginfo_t info{};
            if (::waitid(P_PGID, road_, &info, WEXITED | WSTOPPED | WNOWAIT | __WALL) != 0 ||
                (info.si_code != CLD_TRAPPED && info.si_pid == road_)) {
                ended_ = true;
                threads_.clear();
                return std::nullopt;
            }
            int status = 0;
            ::waitpid(info.si_pid, &status, __WALL);
            if (info.si_code != CLD_TRAPPED) {
                threads_.erase(info.si_pid);
                continue;
            }
            // The first stop of a thread that the road has just started may come before the news of its start.
            threads_.insert(info.si_pid);
            return Stop{info.si_pid, status};
        }
    }

    /// Whether the thread has just come out of a system call that may have made, moved or changed a name. Those that
    /// a road makes most often, and that change no name, are let pass unexamined.
    bool changes_names(const Stop& stop) {
        static const std::set<std::uint64_t> harmless{
            SYS_read,     SYS_write,  SYS_pread64,   SYS_pwrite64,   SYS_readv,       SYS_writev,
            SYS_recvfrom, SYS_sendto, SYS_recvmsg,   SYS_sendmsg,    SYS_futex,       SYS_ppoll,
            SYS_close,    SYS_lseek,  SYS_fstat,     SYS_mmap,       SYS_munmap,      SYS_mprotect,
            SYS_madvise,  SYS_brk,    SYS_getrandom, SYS_getdents64, SYS_epoll_pwait,
        };
        __ptrace_syscall_info call{};
        if (WSTOPSIG(stop.status) != (SIGTRAP | 0x80) ||
            ::ptrace(PTRACE_GET_SYSCALL_INFO, stop.thread, sizeof call, &call) <= 0)
            return false;
        if (call.op == PTRACE_SYSCALL_INFO_ENTRY)
            calls_[stop.thread] = call.entry.nr;
        if (call.op != PTRACE_SYSCALL_INFO_EXIT || call.exit.is_error)
            return false;
        // A thread taken inside a call has no entry on record.
        const auto entered = calls_.find(stop.thread);
        return entered == calls_.end() || !harmless.contains(entered->second);
    }

    /// Lets a thread go on from a stop, with the signal that the stop was for.
    void resume(const Stop& stop) {
        if (stop.status >> 16 == PTRACE_EVENT_CLONE) {
            unsigned long thread = 0;
            ::ptrace(PTRACE_GETEVENTMSG, stop.thread, nullptr, &thread);
            threads_.insert(static_cast<pid_t>(thread));
        }
        ::ptrace(PTRACE_SYSCALL, stop.thread, nullptr, signal_of(stop));
    }

    /// Stops every thread of the road but those that are stopped already, and takes each stop.
    void hold(std::set<pid_t> stopped) {
        holding_ = true;
        for (const pid_t thread : threads_)
            if (!stopped.contains(thread))
                ::ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr);
        while (std::ranges::any_of(threads_, [&](pid_t thread) { return !stopped.contains(thread); })) {
            const auto stop = next_stop();
            if (!stop)
                return;
            if (stop->status >> 16 == PTRACE_EVENT_CLONE) {
                unsigned long thread = 0;
                ::ptrace(PTRACE_GETEVENTMSG, stop->thread, nullptr, &thread);
                threads_.insert(static_cast<pid_t>(thread));
            }
            signals_[stop->thread] = signal_of(*stop);
            stopped.insert(stop->thread);
        }
    }

    /// The signal that a stop was for, which the thread gets when it goes on; none for a stop of the tracer's own.
    static int signal_of(const Stop& stop) {
        if (stop.status >> 16 != 0 || WSTOPSIG(stop.status) == (SIGTRAP | 0x80))
            return 0;
        return WSTOPSIG(stop.status);
    }

    std::function<bool()> reached_;
    pid_t road_ = -1;
    std::set<pid_t> threads_;
    /// The system call that each thread went into last, and the signal that each held thread is to get.
    std::map<pid_t, std::uint64_t> calls_;
    std::map<pid_t, int> signals_;
    bool holding_ = false;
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
            return hold([client, appears = *appears] { return appeared(client, appears).has_value(); });
        if (const auto* replaced = std::get_if<Replaced>(&point)) {
            const fs::path file = client.root / replaced->file;
            return hold([file, before = identity(file)] { return identity(file) != before; });
        }
        if (const auto* onto = std::get_if<RenamedOnto>(&point)) {
            const fs::path file = client.root / onto->file;
            // Looked at after each change of names, so that each rename onto the file is counted.
            return hold([file, times = onto->times, last = identity(file), renamed = 0]() mutable {
                const auto now = identity(file);
                renamed += std::exchange(last, now) != now ? 1 : 0;
                return renamed == times;
            });
        }
        return [] { return true; };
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
    std::function<bool()> hold(std::function<bool()> reached) {
        held_ = std::make_unique<Held>(std::move(reached));
        return [this] { return held_->reached(); };
    }

    /// Traces the road that is started next, until `let_go`.
    std::unique_ptr<Held> held_;
};

} // namespace crashes
