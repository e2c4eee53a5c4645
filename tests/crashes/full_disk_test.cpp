#include "roads.h"

#include "base/json.h"
#include "game/install/check.h"
#include "game/pack/verify.h"
#include "game/profile/store.h"
#include "support/namespaces.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <fstream>
#include <thread>

#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace crashes {
namespace {

using support::read_file;
using support::succeeded;
using support::write_file;

constexpr std::string_view full_disk_files = "Ошибка файлов: No space left on device";
constexpr std::string_view full_disk_check = "Недостаточно свободного места";
/// A child of the launcher that failed on the full disk, followed by its log.
constexpr std::string_view full_disk_in_child = "Ошибка файлов: No space left on device. Подробности: ";

/// What runs out on the disk: its blocks, or its inodes, without which no file or link can be made.
enum class Fill {
    Blocks,
    Inodes,
    /// Blocks, but the file that the point saw appear keeps room to grow: the log of a child, say, which then tells
    /// why the child failed.
    BlocksSparingTheNewFile,
};

struct Row {
    const char* name;
    Road road;
    /// When the disk fills up.
    Point point;
    Fill fill;
    /// What the launcher says of it; when empty, either the free-space check or the file error of a full disk.
    std::string_view said = {};
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

const Row rows[] = {
    // Whether the write of the archive or the free-space check before its next attempt meets the full disk first
    // is a matter of timing.
    {"JavaArchiveInFlight", Road::FirstInstall, Stalled{java_archive, 64}, Fill::Blocks},
    // The line that the player is shown of Java is the full disk's own, with no advice about the network after it.
    {"JavaBeingUnpacked", Road::FirstInstall, Appears{"runtime", "temurin21-"}, Fill::Blocks,
     "install failed: Ошибка файлов: No space left on device\n"},
    {"JavaArchiveToADiskThatIsFull", Road::FirstInstall,
     Stalled{[](const World&) { return std::string(deployment::java_api_url); }}, Fill::Blocks,
     "install failed: Недостаточно свободного места. Требуется ещё не менее"},
    {"InstallStartedOnAFullDisk", Road::FirstInstall, Outset{}, Fill::Blocks, full_disk_check},
    {"ClientJarInFlight", Road::FirstInstall,
     StalledInto{{client_jar, 64},
                 {"profiles/main/installations/staging-1.21.1-neoforge-21.1.266/versions/1.21.1", ".1.21.1.jar.part"}},
     Fill::Blocks},
    {"AssetIndexVerifiedAndRenamed", Road::FirstInstall, Replaced{"shared/assets/indexes/17.json"}, Fill::Blocks},
    {"ProcessorWritingItsOutput", Road::FirstInstall, Appears{"profiles/main/logs", "neoforge-21.1.266-step-2"},
     Fill::BlocksSparingTheNewFile, full_disk_in_child},
    // The client is renamed into place, and the profile that would name it cannot be saved.
    {"ClientRenamedProfileNotSaved", Road::FirstInstall,
     Appears{"profiles/main/installations", "1.21.1-neoforge-21.1.266-"}, Fill::Inodes, full_disk_files},
    {"PackFileInFlight", Road::FirstInstall, Stalled{first_pack_file, 16}, Fill::Blocks},

    {"UpgradeLogsToAFullDisk", Road::PackUpgrade, Outset{}, Fill::Blocks},
    {"NextPackFileInFlight", Road::PackUpgrade, Stalled{next_pack_file, 16}, Fill::Blocks},
    // Its large mod, whose copy has passed the check of the free space.
    {"PackBackupBeingCopied", Road::PackUpgrade, Appears{"profiles/main/backups/*/mods", ".copy-"}, Fill::Blocks,
     full_disk_files},
    {"PackFileBeingCopied", Road::PackUpgrade, Appears{"profiles/main/game/mods", ".copy-"}, Fill::Blocks,
     full_disk_files},

    {"ImportedPackBeingCopied", Road::ResourcePackReplacement,
     Appears{"profiles/main/game/resourcepacks", ".appearance-"}, Fill::Blocks, full_disk_files},
    {"ImportedModsBackupStarted", Road::ModReplacement, Appears{"profiles/main/appearance-backups", ""}, Fill::Blocks},
    {"CatalogModPlacedButNotRecorded", Road::CatalogModInstall,
     StalledInto{{catalog_mod_file, 64}, {"profiles/main/game/mods", ".appearance-"}}, Fill::Blocks, full_disk_files},
    {"CatalogModVerifiedButNotPlaced", Road::CatalogModInstall,
     StalledInto{{catalog_mod_file, 64}, {"profiles/main/game/mods", ".appearance-"}}, Fill::Inodes, full_disk_files},
    {"CatalogModRemovedOnAFullDisk", Road::CatalogModRemoval, Outset{}, Fill::Blocks},
    {"CatalogModRemovedWithoutInodes", Road::CatalogModRemoval, Outset{}, Fill::Inodes, full_disk_files},

    {"SettingsBeingSaved", Road::SettingsChange, Outset{}, Fill::Blocks, full_disk_files},
    {"SkinBeingCached", Road::SkinChange, Outset{}, Fill::Blocks,
     "локальный кэш не записан: на диске не осталось места."},
};

/// The release with a large mod of its own at the head of its files, so that the transaction backs up and copies it
/// first and slowly enough to be caught midway.
sandbox::Modpack::Release with_large_mod(sandbox::Modpack::Release release) {
    release.files.insert(release.files.begin(), {.path = "mods/harbours.jar", .content = big_mod(release.version)});
    return release;
}

/// Set in a program that `run_again_in_namespaces` started: empty when the namespaces were made, else why not.
constexpr const char* namespaces_made = "TAVREL_TEST_NAMESPACES";

/// A process of several threads cannot enter a user namespace. Its child of one thread can, and there runs this
/// program again, with the same arguments, in place of this process, which only waits for it.
[[noreturn]] void run_again_in_namespaces() {
    std::vector<std::string> arguments;
    std::ifstream command_line("/proc/self/cmdline");
    for (std::string argument; std::getline(command_line, argument, '\0');)
        arguments.push_back(argument);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const auto failure = support::enter_namespaces();
        ::setenv(namespaces_made, failure.value_or("").c_str(), 1);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(child < 0 ? 127 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

/// Made before `main`, while there is one thread: nothing when the namespaces are there, else why not.
std::optional<std::string> own_mounts() {
    if (const char* made = std::getenv(namespaces_made))
        return *made ? std::optional<std::string>(made) : std::nullopt;
    const auto threads = std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
    if (threads > 1)
        run_again_in_namespaces();
    return support::enter_namespaces();
}

const std::optional<std::string> no_own_mounts = own_mounts();

/// A small tmpfs of a fixed size, mounted on a folder until it goes.
class Disk {
public:
    Disk(fs::path folder, std::uint64_t bytes) : folder_(std::move(folder)), bytes_(bytes) {
        fs::create_directories(folder_);
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0,
                    fmt::format("size={},nr_inodes={},mode=0755", bytes_, inodes).c_str()) != 0)
            throw std::runtime_error(
                fmt::format("cannot mount a tmpfs on {}: {}", folder_.string(), std::strerror(errno)));
    }

    ~Disk() { ::umount2(folder_.c_str(), MNT_DETACH); }

    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;

    /// Takes away every free block or inode, so that the next write or new name that needs one fails with ENOSPC.
    /// Writers may go on meanwhile: a limit below what they use is refused, and tried again.
    testing::AssertionResult fill(Fill what) const {
        for (int attempt = 0; attempt < 10'000; ++attempt)
            if (what == Fill::Inodes ? limit("nr_inodes", used_inodes()) : limit("size", used_bytes()))
                return testing::AssertionSuccess();
        return testing::AssertionFailure() << "cannot shrink the tmpfs to its use: " << std::strerror(errno);
    }

    std::uint64_t block_size() const { return status().f_frsize; }

    /// Gives the file blocks of its own past its end, which it alone can take once the disk is full.
    testing::AssertionResult spare(const fs::path& file) const {
        constexpr off_t room = 1 << 20;
        const auto open = base::Descriptor::open(file, O_WRONLY);
        struct stat status {};
        if (!open || ::fstat(open->get(), &status) != 0 ||
            ::fallocate(open->get(), FALLOC_FL_KEEP_SIZE, status.st_size, room) != 0)
            return testing::AssertionFailure() << "cannot keep room for " << file << ": " << std::strerror(errno);
        return testing::AssertionSuccess();
    }

    void make_room() const {
        if (!limit("size", bytes_) || !limit("nr_inodes", inodes))
            throw std::runtime_error(fmt::format("cannot give the tmpfs its room back: {}", std::strerror(errno)));
    }

private:
    struct statvfs status() const {
        struct statvfs status {};
        if (::statvfs(folder_.c_str(), &status) != 0)
            throw std::runtime_error(fmt::format("statvfs of {}: {}", folder_.string(), std::strerror(errno)));
        return status;
    }

    static constexpr std::uint64_t inodes = 1'000'000;

    std::uint64_t used_bytes() const {
        const auto now = status();
        return std::max<std::uint64_t>(1, now.f_blocks - now.f_bfree) * now.f_frsize;
    }

    std::uint64_t used_inodes() const {
        const auto now = status();
        return now.f_files - now.f_ffree;
    }

    bool limit(std::string_view option, std::uint64_t value) const {
        const std::string options = fmt::format("{}={}", option, value);
        return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }

    fs::path folder_;
    std::uint64_t bytes_;
};

/// The launcher's records and the player's files outside the game folder, all of them JSON: the profile's, and
/// those of the data folder.
Tree records(const Client& client) {
    Tree tree;
    const fs::path home = client.root.string() + "-home";
    const auto add = [&](const fs::directory_entry& entry, const fs::path& name) {
        if (entry.is_regular_file() && entry.path().extension() == ".json" && !is_temporary(entry.path()))
            tree[name] = read_file(entry.path());
    };
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(client.root / "profiles/main", missing))
        add(entry, entry.path().lexically_relative(client.root));
    for (const auto& entry : fs::recursive_directory_iterator(home, missing))
        add(entry, "home" / entry.path().lexically_relative(home));
    return tree;
}

/// The whole of a file of /proc/PID, or nothing when the process has ended before it was read to its end.
std::optional<std::string> read_of_process(const fs::path& file) {
    const auto open = base::Descriptor::open(file, O_RDONLY);
    if (!open)
        return std::nullopt;
    std::string text;
    std::array<char, 4096> buffer{};
    while (true) {
        const auto block = open->read(buffer);
        if (!block)
            return std::nullopt;
        if (block->empty())
            return text;
        text += *block;
    }
}

/// Every process below `ancestor`, as their parents in /proc have it. One that ends meanwhile is left out.
std::vector<pid_t> descendants(pid_t ancestor) {
    std::multimap<pid_t, pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (!std::ranges::all_of(name, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        // "PID (NAME) STATE PPID …", where NAME may hold anything, a parenthesis too.
        const auto line = read_of_process(entry.path() / "stat");
        if (!line)
            continue;
        std::istringstream rest(line->substr(std::min(line->rfind(')') + 1, line->size())));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent)
            children.emplace(parent, std::stoi(name));
    }
    std::vector<pid_t> found{ancestor};
    for (std::size_t next = 0; next < found.size(); ++next)
        for (auto [child, last] = children.equal_range(found[next]); child != last; ++child)
            found.push_back(child->second);
    found.erase(found.begin());
    return found;
}

/// The log of the launcher's diagnostics that a record now goes to.
fs::path diagnostics_log(const Client& client) {
    const fs::path logs = client.root / "profiles/main/logs";
    return (fs::is_directory(logs) ? logs : client.root) / "launcher-diagnostics.jsonl";
}

class FullDisk : public testing::TestWithParam<Row>, protected Roads {
protected:
    void SetUp() override {
        ASSERT_FALSE(no_own_mounts) << "This test needs a mount namespace of its own for a small file system, and "
                                    << "there is none: " << *no_own_mounts;
        disk.emplace(dir / "disk", 3ULL << 30);
    }

    /// Its home folder beside the client folder: the data folder is on the same disk.
    platform::Environment environment(const Client& client) const override {
        platform::Environment variables = world.box.environment();
        variables["HOME"] = client.root.string() + "-home";
        return variables;
    }

    void prepare_with_data(const Client& client, Road road) {
        prepare(client, road);
        if (road == Road::SettingsChange || road == Road::SkinChange) {
            ASSERT_TRUE(finish(client, steps(road)));
        }
    }

    /// Pads the diagnostics log with a record of its own so that the next one starts a few bytes before the end of
    /// a block, where a full disk cuts it.
    void align_diagnostics(const Client& client) const {
        const fs::path log = diagnostics_log(client);
        const std::uint64_t block = disk->block_size();
        const std::uint64_t size = fs::exists(log) ? fs::file_size(log) : 0;
        const std::string_view before = R"({"pad":")", after = "\"}\n";
        const std::uint64_t room_left = 8;
        const std::uint64_t end = size + before.size() + after.size() + room_left;
        std::ofstream(log, std::ios::app) << before << std::string((block - end % block) % block, 'x') << after;
    }

    /// Starts the road, fills the disk at the point, and lets the road go on to its end.
    void fill_at(const Client& client, const Point& point) {
        const auto reached = watch(client, point);
        const bool at_outset = std::holds_alternative<Outset>(point);
        if (at_outset) {
            align_diagnostics(client);
            ASSERT_TRUE(fill(client, point));
        }
        auto child = start(client, steps(GetParam().road));
        const auto untraced = letting_go();
        ASSERT_TRUE(reach(reached, point, child));
        if (!at_outset) {
            child.kill(SIGSTOP);
            align_diagnostics(client);
            ASSERT_TRUE(fill(client, point));
            // The stop may have caught a process that the road had just spawned before it moved to a group of its
            // own, where the road's continue cannot reach it.
            child.kill(SIGCONT);
            for (const pid_t process : descendants(child.pid()))
                ::kill(process, SIGCONT);
            let_go();
            world.box.clear_faults();
        }
        const auto status = child.wait_for(2min).value();
        ASSERT_TRUE(status) << "The road hangs on a full disk:\n" << read_file(log());
        EXPECT_EQ(status->code, 1) << status->text() << ":\n" << read_file(log());
        RecordProperty("said", read_file(log()));
        // A full disk is told as one, neither as a child's exit code nor as a fault of the network.
        EXPECT_THAT(read_file(log()), testing::Not(testing::AnyOf(testing::HasSubstr("Процесс завершился с кодом"),
                                                                  testing::HasSubstr("подключение к интернету"))));
        const std::string_view said = GetParam().said;
        if (said.empty())
            EXPECT_THAT(read_file(log()),
                        testing::AnyOf(testing::HasSubstr(full_disk_files), testing::HasSubstr(full_disk_check)));
        else
            EXPECT_THAT(read_file(log()), testing::HasSubstr(said));
    }

    /// Takes what the row says from the disk, at a point that the road has reached.
    testing::AssertionResult fill(const Client& client, const Point& point) const {
        if (GetParam().fill == Fill::BlocksSparingTheNewFile) {
            const auto* appears = std::get_if<Appears>(&point);
            const auto file = appears ? appeared(client, *appears) : std::nullopt;
            if (!file)
                return testing::AssertionFailure() << "no file has appeared to be spared";
            if (auto spared = disk->spare(*file); !spared)
                return spared;
        }
        return disk->fill(GetParam().fill);
    }

    std::optional<Disk> disk;
    const Client client{dir / "disk/client"};
};

/// Whether every line of a JSON-lines file is a whole record.
testing::AssertionResult whole_lines(const fs::path& file) {
    if (!fs::exists(file))
        return testing::AssertionSuccess();
    std::istringstream lines(read_file(file));
    int number = 0;
    for (std::string line; std::getline(lines, line);)
        if (++number; !json::parse(line))
            return testing::AssertionFailure() << file << " has a broken line " << number << ": " << line;
    return testing::AssertionSuccess();
}

TEST_P(FullDisk, LosesNothingOfThePlayersAndTheNextRunEndsWithAVerifiedClient) {
    const Row& row = GetParam();
    write_file(downloads / "old/own-mod.jar", big_mod("old"));
    write_file(downloads / "old/Mine.zip", big_resource_pack("old"));
    world.modpack.publish(with_large_mod(sandbox::Modpack::first_release()));
    prepare_with_data(client, row.road);
    prepare_with_data(reference, row.road);
    ASSERT_EQ(client.game_files(), reference.game_files());
    const Tree before = client.game_files();
    const Tree records_before = records(client);

    write_file(downloads / "new/own-mod.jar", big_mod("new"));
    write_file(downloads / "new/Mine.zip", big_resource_pack("new"));
    if (row.road == Road::PackUpgrade)
        world.modpack.publish(with_large_mod(sandbox::Modpack::next_release()));
    ASSERT_TRUE(finish(reference, steps(row.road)));
    const Tree reference_after = reference.game_files();
    const Tree reference_records = records(reference);

    fill_at(client, row.point);
    if (HasFatalFailure())
        return;

    // On the full disk: each file is as it was or as the road leaves it, and whatever the launcher writes is whole.
    const Tree now = client.game_files();
    for (const auto& [path, bytes] : before) {
        if (std::ranges::find(players_files, path) == std::end(players_files))
            continue;
        const auto file = now.find(path);
        ASSERT_NE(file, now.end()) << path;
        EXPECT_THAT(file->second, testing::AnyOf(bytes, reference_after.at(path))) << path;
    }
    for (const auto& [path, bytes] : records(client)) {
        EXPECT_TRUE(json::parse(bytes)) << path << ":\n" << bytes;
        const auto known = records_before.find(path);
        if (known != records_before.end() && reference_records.contains(path) && path.starts_with("home/")) {
            EXPECT_THAT(bytes, testing::AnyOf(known->second, reference_records.at(path))) << path;
        }
    }
    EXPECT_TRUE(whole_lines(client.root / "profiles/main/logs/launcher-diagnostics.jsonl"));
    EXPECT_TRUE(whole_lines(client.root / "launcher-diagnostics.jsonl"));
    for (const auto& entry : fs::recursive_directory_iterator(dir / "disk"))
        EXPECT_FALSE(is_temporary(entry.path())) << "left behind: " << entry.path();
    // A client that the profile does not name is staged again.
    const auto named = support::must(game::profile::Store(client.root).load()).installation;
    for (const auto& name : client.installations())
        EXPECT_TRUE(name.starts_with("staging-") || (named && fs::path(named->directory).filename() == name)) << name;

    disk->make_room();
    ASSERT_TRUE(finish(client, next_run(row.road)));

    const game::install::Manager manager(client.root);
    EXPECT_TRUE(succeeded(game::install::check_files(manager, {}, [](const auto&) {})));
    EXPECT_TRUE(succeeded(game::pack::verify_pack(manager, {})));
    // No whole client is left that nothing names.
    const auto installation = support::must(manager.load()).installation.value();
    EXPECT_THAT(client.installations(), testing::ElementsAre(fs::path(installation.directory).filename()));
    const Tree after = client.game_files();
    EXPECT_EQ(after, reference_after);
    EXPECT_THAT(client.backups(), testing::IsSupersetOf(reference.backups()));
    const Tree records_after = records(client);
    for (const auto& [path, bytes] : records(reference)) {
        if (path.starts_with("home/")) {
            EXPECT_EQ(records_after.at(path), bytes) << path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, FullDisk, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

/// A process that ptrace holds at the start of its first write into a file, as a debugger would: it has done all
/// that comes before that write, and does nothing more until it is let go. A process that takes too long to get
/// there, or to end, is killed.
class HeldAtWrite {
public:
    HeldAtWrite(std::vector<std::string> command, const fs::path& file) {
        std::vector<char*> argv;
        argv.reserve(command.size() + 1);
        for (auto& word : command)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            // What it says of the record it cannot write is of no interest here.
            ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::execv(argv.front(), argv.data());
            ::_exit(127);
        }
        if (pid_ < 0)
            throw std::runtime_error(fmt::format("cannot start {}: {}", command.front(), std::strerror(errno)));
        // Made a group of its own on both sides, so that the deadline can kill it from the start.
        ::setpgid(pid_, pid_);
        deadline_.emplace(pid_);
        const auto watched = deadline_->watching(fmt::format("{} to write into {}", command.front(), file.string()),
                                                 Deadline::Clock::now() + reaching_the_point);
        if (!stopped() || WSTOPSIG(status_) != SIGTRAP)
            throw std::runtime_error(fmt::format("cannot start {} under ptrace", command.front()));
        ::ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
        const std::string target = fs::canonical(file);
        for (int signal = 0; !held_;) {
            ::ptrace(PTRACE_SYSCALL, pid_, nullptr, signal);
            if (!stopped())
                return;
            signal = WSTOPSIG(status_) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status_);
            held_ = signal == 0 && writes_into(target);
        }
    }

    ~HeldAtWrite() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    HeldAtWrite(const HeldAtWrite&) = delete;
    HeldAtWrite& operator=(const HeldAtWrite&) = delete;

    /// False when the process ended before it wrote into the file.
    bool held() const { return held_; }

    /// What was waited for in vain when the process was killed.
    std::optional<std::string> missed() const { return deadline_->missed(); }

    /// Lets it go on to its end, and gives its exit status.
    int release() {
        const auto watched = deadline_->watching("the held process to end", Deadline::Clock::now() + stopping);
        ::ptrace(PTRACE_DETACH, pid_, nullptr, 0);
        while (!ended_) {
            if (::waitpid(pid_, &status_, 0) < 0)
                throw std::runtime_error(fmt::format("waitpid: {}", std::strerror(errno)));
            ended_ = WIFEXITED(status_) || WIFSIGNALED(status_);
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }

private:
    bool stopped() {
        if (::waitpid(pid_, &status_, 0) < 0)
            throw std::runtime_error(fmt::format("waitpid: {}", std::strerror(errno)));
        ended_ = WIFEXITED(status_) || WIFSIGNALED(status_);
        return WIFSTOPPED(status_);
    }

    /// Whether the process is entering a write into the file.
    bool writes_into(const std::string& target) const {
        __ptrace_syscall_info call{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof call, &call) <= 0 || call.op != PTRACE_SYSCALL_INFO_ENTRY)
            return false;
        if (call.entry.nr != SYS_write && call.entry.nr != SYS_writev && call.entry.nr != SYS_pwrite64)
            return false;
        std::error_code closed;
        return fs::read_symlink(fmt::format("/proc/{}/fd/{}", pid_, call.entry.args[0]), closed) == target;
    }

    pid_t pid_ = -1;
    std::optional<Deadline> deadline_;
    int status_ = 0;
    bool ended_ = false;
    bool held_ = false;
};

/// Whether the process waits for a lock on a file: /proc/locks lists a waiter as "N: -> FLOCK ADVISORY WRITE PID …".
bool waits_for_a_lock(pid_t process) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, arrow, type, kind, mode;
        pid_t holder = 0;
        if (words >> number >> arrow >> type >> kind >> mode >> holder && arrow == "->" && holder == process)
            return true;
    }
    return false;
}

// Two launchers on one game folder: the first has looked at the end of the log and is about to write a record that
// the disk cannot take, when the second appends a whole record. Taking back the first may not take the second.
TEST(FullDiskLog, ARecordTakenBackTakesNoRecordOfAnotherLauncher) {
    ASSERT_FALSE(no_own_mounts) << "This test needs a mount namespace of its own for a small file system, and there "
                                << "is none: " << *no_own_mounts;
    const support::TempDir dir;
    const Disk disk(dir / "disk", 64 << 10);
    const game::profile::Store store(dir / "disk/client");
    fs::create_directories(store.logs_dir());
    const fs::path log = store.logs_dir() / "launcher-diagnostics.jsonl";

    // The log ends this much before the end of its block, and no other block is free: enough for a short record,
    // and too little for a long one.
    constexpr std::uint64_t room = 1024;
    const std::string_view before = R"({"pad":")", after = "\"}\n";
    write_file(log, fmt::format("{}{}{}", before,
                                std::string(disk.block_size() - room - before.size() - after.size(), 'x'), after));
    ASSERT_TRUE(disk.fill(Fill::Blocks));
    const std::string padded = read_file(log);

    HeldAtWrite first({RECORD_PROGRAM, store.root().string(), "first.long", "1500"}, log);
    ASSERT_TRUE(first.held()) << "The first launcher never wrote into " << log << ": "
                              << first.missed().value_or("it ended first");
    auto second = platform::Child::spawn({.program = RECORD_PROGRAM,
                                          .arguments = {store.root().string(), "second.short", "0"},
                                          .kill_on_destruction = true})
                      .value();
    const auto deadline = std::chrono::steady_clock::now() + 1min;
    while (!second.try_wait().value() && !waits_for_a_lock(second.pid())) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "The second launcher neither wrote nor waited.";
        std::this_thread::sleep_for(100us);
    }

    EXPECT_EQ(first.release(), 0) << first.missed().value_or("");
    ASSERT_TRUE(second.wait().value().success());
    const std::string written = read_file(log);
    ASSERT_THAT(written, testing::StartsWith(padded));
    const std::string added = written.substr(padded.size());
    ASSERT_TRUE(added.ends_with('\n') && std::ranges::count(added, '\n') == 1)
        << "The log has gained \"" << added << "\" and not the second launcher's record alone.";
    const auto record = json::parse(std::string_view(added).substr(0, added.size() - 1));
    ASSERT_TRUE(record) << added;
    EXPECT_EQ((*record)["stage"].as_string(), "second.short");
}

} // namespace
} // namespace crashes
