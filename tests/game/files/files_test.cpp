#include "game/files.h"

#include "game/diagnostics.h"
#include "game/profile/store.h"
#include "game/shell.h"
#include "platform/child.h"
#include "sandbox/archives.h"
#include "support/files.h"
#include "support/namespaces.h"
#include "support/results.h"
#include "support/small_stack.h"
#include "support/wait.h"

#include <fmt/format.h>

#include <gtest/gtest-spi.h>

#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <future>
#include <thread>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>

namespace game::files {
namespace {

using namespace support;
using testing::ElementsAre;
using testing::IsEmpty;
using Entry = sandbox::ArchiveEntry;

struct Files : testing::Test {
    static constexpr std::size_t small_stack = 256 << 10;

    /// Folders in folders below `dir`, about as deep as a path may go, as a managed runtime whose links were copied
    /// can nest them; the deepest of them.
    fs::path nest_folders() const {
        fs::path deepest = dir.path();
        while (deepest.native().size() < 3000)
            fs::create_directory(deepest /= "d");
        return deepest;
    }

    Result<std::vector<fs::path>> extract(const std::vector<Entry>& entries, std::uint64_t limit = mebibyte,
                                          Extract what = Extract::Everything) {
        write_file(dir / "a.zip", sandbox::make_zip(entries));
        return extract_zip(dir / "a.zip", dir / "out", cancel, limit, what);
    }

    TempDir dir;
    Cancel cancel;
};

TEST(RelativePath, AcceptsOnlyPlainPortableNames) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"(succeeded)", {"a", "mods/мод 1.jar", ".hidden/a", "COM0", "com10", "console.txt", std::string(1024, 'a')}},
        {"Недопустимый относительный путь.", {"", std::string(1025, 'a'), "c:a", "a\\b", std::string("a\0b", 3)}},
        {"Путь выходит за папку профиля.", {"/a", "./a", ".", "../a", "a/../b", "con/.."}},
        {"Недопустимое имя файла Windows.",
         {"con.txt", "a/nul .json", "COM1", "lpt9.log", "COM²", "a.", "a ", "a?", "a\tb", "a\u0085", "a//aux"}},
        {"Недопустимые сегменты пути.", {"a//b", "a/./b", "a/"}},
    };
    for (const auto& [message, texts] : cases)
        for (const auto& text : texts)
            EXPECT_EQ(message_of(relative_path(text)), message) << text;
}

TEST(JavaPath, GivesValidTextWithoutExtendedPrefixes) {
    EXPECT_EQ(java_path(R"(\\?\UNC\server\share)"), R"(\\server\share)");
    EXPECT_EQ(java_path(R"(\\?\C:\game)"), R"(C:\game)");
    EXPECT_EQ(java_path("/a b/\xff"), "/a b/\uFFFD");
}

TEST_F(Files, AJoinRefusesALinkAnywhereOnTheWay) {
    write_file(dir / "real/file", "");
    fs::create_symlink("real", dir / "link");
    fs::create_symlink("nowhere", dir / "real/dangling");

    EXPECT_EQ(must(safe_join(dir / "real", "new/file")), dir / "real/new/file");
    for (const auto& result : {safe_join(dir.path(), "link/file"), safe_join(dir.path(), "real/dangling"),
                               safe_join(dir / "link", "file"), safe_join(dir / "link/", "file")})
        EXPECT_EQ(message_of(result), "Символьная ссылка в управляемой папке.");
}

TEST_F(Files, AWalkListsInPathOrderAndRefusesLinks) {
    for (const char* name : {"b", "a.txt", "a/z"})
        write_file(dir / name, "");
    EXPECT_THAT(must(walk_files(dir.path(), cancel)), ElementsAre(dir / "a/z", dir / "a.txt", dir / "b"));
    EXPECT_THAT(must(walk_files(dir / "missing", cancel)), IsEmpty());
    EXPECT_TRUE(failed(walk_files(dir / "b", cancel), ErrorKind::Io));

    fs::create_symlink("z", dir / "a/link");
    EXPECT_TRUE(failed(walk_files(dir.path(), cancel), ErrorKind::Invalid, "Необычный тип файла"));
}

TEST_F(Files, AWalkGoesAsDeepAsAPathMayOnASmallStack) {
    const fs::path deepest = nest_folders();
    write_file(deepest / "f", "");
    const auto walked = on_small_stack(small_stack, [&] { return walk_files(dir.path(), cancel); });
    EXPECT_THAT(must(walked), ElementsAre(deepest / "f"));
}

TEST_F(Files, ARemovalGoesAsDeepAsAWalkWithTheDescriptorsOfAMacApplication) {
    const fs::path deepest = nest_folders();
    for (const char* name : {"f", "g/h", "i/j/k"})
        write_file(deepest / name, "");
    write_file(dir / "d/d/beside", "");
    // A folder nested deeper than an application may open descriptors, as macOS gives it 256.
    ASSERT_GT(std::ranges::distance(deepest.begin(), deepest.end()), 256);
    const auto removed = [&] {
        const DescriptorLimit mac(256);
        return on_small_stack(small_stack, [&] { return remove_tree(dir / "d"); });
    }();
    EXPECT_TRUE(succeeded(removed));
    EXPECT_THAT(must(list_folder(dir.path())), IsEmpty());
}

TEST_F(Files, ARemovalTakesLinksAwayButNotWhatTheyLeadTo) {
    write_file(dir / "kept/file", "");
    write_file(dir / "tree/a/file", "");
    fs::create_symlink(dir / "kept", dir / "tree/a/link");
    for (const char* link : {"link", "slashed", "slashes"})
        fs::create_symlink(dir / "kept", dir / link);
    // A slash after a link would have the system go through it to the folder it leads to.
    for (const char* path : {"link", "slashed/", "slashes//", "tree", "tree", "never/was"})
        EXPECT_TRUE(succeeded(remove_tree(dir / path))) << path;
    EXPECT_THAT(must(walk_files(dir.path(), cancel)), ElementsAre(dir / "kept/file"));
    EXPECT_THAT(must(list_folder(dir.path())), ElementsAre(dir / "kept"));
}

/// The text at `address` in the memory of this process, read as the system reads it for a call of another thread: the
/// thread waits in its call, and what it passed is not this thread's to load.
std::string text_at(std::uint64_t address) {
    std::string text;
    std::array<char, 256> chunk{};
    while (text.size() < 4096) {
        const iovec local{.iov_base = chunk.data(), .iov_len = chunk.size()};
        // A chunk may run past the end of the mapping that holds the text; its first byte alone never does.
        iovec remote{.iov_base = std::bit_cast<void*>(static_cast<std::uintptr_t>(address + text.size())),
                     .iov_len = chunk.size()};
        ssize_t count = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
        if (count <= 0) {
            remote.iov_len = 1;
            const iovec one{.iov_base = chunk.data(), .iov_len = 1};
            count = ::process_vm_readv(::getpid(), &one, 1, &remote, 1, 0);
        }
        if (count <= 0)
            break;
        const std::string_view read(chunk.data(), static_cast<std::size_t>(count));
        const std::size_t end = read.find('\0');
        text += read.substr(0, end);
        if (end != std::string_view::npos)
            break;
    }
    return text;
}

/// Runs `work` on a thread of its own, each of whose calls of the system call `number` waits until `answer`, on this
/// thread, has seen it. `answer` may change the tree meanwhile, and returns the errno with which the call then fails,
/// or 0 to let it go on.
template <class Work>
auto with_calls_answered(long number, Work work, const std::function<int(const seccomp_notif&)>& answer) {
    std::promise<int> listening;
    std::invoke_result_t<Work&> result;
    std::thread worker([&] {
        std::array<sock_filter, 4> filter{{
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        }};
        const sock_fprog program{.len = filter.size(), .filter = filter.data()};
        // Both hold for this thread alone.
        const int listener = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
                                 ? static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                                              SECCOMP_FILTER_FLAG_NEW_LISTENER, &program))
                                 : -1;
        listening.set_value(listener < 0 ? -errno : listener);
        if (listener >= 0)
            result = work();
    });
    const int listener = listening.get_future().get();
    EXPECT_GE(listener, 0) << "cannot listen to the system calls of a thread: " << std::strerror(-listener);
    // The calls of the thread are answered until it has ended.
    pollfd events{.fd = listener, .events = POLLIN, .revents = 0};
    while (listener >= 0 && ::poll(&events, 1, 60'000) == 1 && (events.revents & POLLIN) != 0) {
        seccomp_notif call{};
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
            continue;
        const int error = answer(call);
        seccomp_notif_resp response{.id = call.id,
                                    .val = 0,
                                    .error = -error,
                                    .flags = error == 0 ? std::uint32_t{SECCOMP_USER_NOTIF_FLAG_CONTINUE} : 0U};
        ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
    }
    EXPECT_NE(events.revents & POLLHUP, 0) << "the thread did not end";
    worker.join();
    if (listener >= 0)
        ::close(listener);
    return result;
}

/// As `with_calls_answered`, for unlinkat, whose `answer` is given the folder and the name.
template <class Work>
auto with_unlinks_answered(Work work, const std::function<int(const fs::path&, std::string_view)>& answer) {
    return with_calls_answered(SYS_unlinkat, std::move(work), [&](const seccomp_notif& call) {
        const auto folder = static_cast<int>(call.data.args[0]);
        const fs::path where =
            folder == AT_FDCWD ? fs::current_path() : fs::read_symlink(fmt::format("/proc/self/fd/{}", folder));
        return answer(where, text_at(call.data.args[1]));
    });
}

TEST_F(Files, ARemovalGoesOnPastWhatItCannotRemoveAndNamesTheFirstPathThatStayed) {
    // What follows a failure in its folder goes too, its folders included: the first file that the removal takes in
    // its folder is refused, whatever order the disk lists them in.
    for (int file = 0; file < 20; ++file)
        write_file(dir / fmt::format("tree/a/{:02}", file), "");
    for (const char* name : {"tree/a/sub/three", "tree/b/y", "tree/b/c/z", "tree/d", "tree/e/f/g/h"})
        write_file(dir / name, "");
    std::string stuck;
    const auto removed = with_unlinks_answered(
        [&] {
            const DescriptorLimit three(next_descriptor() + 3);
            return remove_tree(dir / "tree");
        },
        [&](const fs::path& folder, std::string_view name) {
            if (stuck.empty() && folder == dir / "tree/a")
                stuck = name;
            return name == stuck ? EPERM : 0;
        });

    ASSERT_FALSE(stuck.empty());
    EXPECT_EQ(message_of(removed), fmt::format("Ошибка файлов: не удалось удалить «{}»: Operation not permitted",
                                               (dir / "tree/a" / stuck).string()));
    EXPECT_THAT(must(walk_files(dir.path(), cancel)), ElementsAre(dir / "tree/a" / stuck));
    EXPECT_THAT(must(list_folder(dir / "tree")), ElementsAre(dir / "tree/a"));
}

TEST_F(Files, ARemovalThatFindsAFolderMovedAwayLeavesItWhereverItWentAndRemovesTheRest) {
    for (const char* name : {"tree/a/moves", "tree/b/moves", "outside/kept"})
        write_file(dir / name, "");
    // The first folder of the two in which the removal begins goes to where the player's folder has the other's name.
    // Led there by its "..", the removal would take that folder for the other.
    std::string moved;
    const auto removed = with_unlinks_answered([&] { return remove_tree(dir / "tree"); },
                                               [&](const fs::path& folder, std::string_view name) {
                                                   if (name == "moves" && moved.empty()) {
                                                       moved = folder.filename();
                                                       const std::string other = moved == "a" ? "b" : "a";
                                                       for (const char* file : {"1", "2", "3"})
                                                           write_file(dir / "outside" / other / file, "player's");
                                                       fs::rename(folder, dir / "outside" / moved);
                                                   }
                                                   return 0;
                                               });

    ASSERT_FALSE(moved.empty());
    const std::string other = moved == "a" ? "b" : "a";
    EXPECT_EQ(message_of(removed),
              fmt::format("Ошибка файлов: папка «{}» перемещена во время удаления и осталась там, куда её перенесли.",
                          (dir / "tree" / moved).string()));
    EXPECT_THAT(must(walk_files(dir / "outside", cancel)),
                ElementsAre(dir / "outside" / other / "1", dir / "outside" / other / "2", dir / "outside" / other / "3",
                            dir / "outside/kept"));
    EXPECT_TRUE(is_folder(dir / "outside" / moved));
    EXPECT_FALSE(is_present(dir / "tree"));
}

TEST_F(Files, AFolderMovedAwayDuringARemovalIsTouchedNoFurtherTheTopIncluded) {
    enum class At { File, Folder };
    const struct {
        const char* moved;
        /// The folder whose first removal of a file, or of a folder once that folder is empty, moves `moved` away.
        const char* in;
        At at;
    } cases[]{{"tree", "tree", At::File},         {"tree/a", "tree/a", At::File}, {"tree/a", "tree/a/b", At::File},
              {"tree/a/b", "tree/a/b", At::File}, {"tree", "tree/a", At::Folder}, {"tree/a", "tree/a/b", At::Folder},
              {"tree/a", "tree/a", At::Folder}};
    for (const auto& [moved, in, at] : cases) {
        SCOPED_TRACE(fmt::format("{} moved while in {}, at a {}", moved, in, at == At::File ? "file" : "folder"));
        fs::remove_all(dir / "away");
        for (const char* name :
             {"tree/1", "tree/a/2", "tree/a/3", "tree/a/b/4", "tree/a/b/5", "tree/a/b/d/8", "tree/a/c/7", "tree/z/6"})
            write_file(dir / name, "");
        fs::create_directory(dir / "away");
        // Folders as well as files: one that is already empty is an entry to lose too.
        const auto below = [&](const fs::path& folder) {
            std::vector<fs::path> entries;
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                entries.push_back(entry.path().lexically_relative(folder));
            return entries;
        };
        std::optional<std::vector<fs::path>> when_moved;
        const auto removed =
            with_unlinks_answered([&] { return remove_tree(dir / "tree"); },
                                  [&](const fs::path& folder, std::string_view name) {
                                      const bool of_folder = fs::is_directory(folder / name);
                                      if (!when_moved && folder == dir / in && of_folder == (at == At::Folder)) {
                                          when_moved = below(dir / moved);
                                          fs::rename(dir / moved, dir / "away/moved");
                                      }
                                      return 0;
                                  });
        ASSERT_TRUE(when_moved);
        EXPECT_EQ(message_of(removed), fmt::format("Ошибка файлов: папка «{}» перемещена во время удаления и "
                                                   "осталась там, куда её перенесли.",
                                                   (dir / moved).string()));
        // Of what was moved, only the entry whose removal was under way as it went is gone.
        const auto left = below(dir / "away/moved");
        EXPECT_EQ(left.size() + 1, when_moved->size()) << testing::PrintToString(left);
        for (const auto& file : left)
            EXPECT_THAT(*when_moved, testing::Contains(file));
        EXPECT_FALSE(is_present(dir / "tree")) << testing::PrintToString(below(dir / "tree"));
    }
}

/// Folders in folders below `top`, each of whose names has 200 letters and which holds a file beside the next one:
/// `levels` of them, far deeper than a path that the system names in full.
void nest_long_names(const fs::path& top, int levels) {
    fs::create_directory(top);
    auto folder = base::Descriptor::open(top, O_RDONLY | O_DIRECTORY).value();
    const std::string name(200, 'd');
    for (int level = 0; level < levels; ++level) {
        ASSERT_EQ(::close(::openat(folder.get(), "file", O_WRONLY | O_CREAT | O_CLOEXEC, 0666)), 0);
        ASSERT_EQ(::mkdirat(folder.get(), name.c_str(), 0777), 0);
        folder = base::Descriptor(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder);
    }
}

TEST_F(Files, ARemovalCostsAsMuchAtEveryDepthWhereTheSystemNoLongerNamesThePlace) {
    // The folders that a removal opens, which grow with the square of the depth where each look finds the way down
    // from the top again.
    const auto opens_to_remove = [&](int levels) {
        nest_long_names(dir / "tree", levels);
        int opens = 0;
        const auto removed = with_calls_answered(
            SYS_openat, [&] { return remove_tree(dir / "tree"); },
            [&](const seccomp_notif&) {
                ++opens;
                return 0;
            });
        EXPECT_TRUE(succeeded(removed));
        EXPECT_FALSE(is_present(dir / "tree"));
        return opens;
    };
    // 16 and 32 kilobytes of path.
    const int half = opens_to_remove(80);
    const int whole = opens_to_remove(160);
    EXPECT_GT(half, 80);
    EXPECT_LT(whole, 2 * half + 20) << "half as deep: " << half;
}

/// The folder `levels` below `top` in a tree of `nest_long_names`.
base::Descriptor long_names_below(const fs::path& top, int levels) {
    auto folder = base::Descriptor::open(top, O_RDONLY | O_DIRECTORY).value();
    for (int level = 0; level < levels; ++level)
        folder = base::Descriptor(::openat(folder.get(), std::string(200, 'd').c_str(), O_RDONLY | O_DIRECTORY));
    return folder;
}

/// The files of a tree of `nest_long_names`.
int files_of_long_names(base::Descriptor folder) {
    int files = 0;
    while (folder) {
        files += ::faccessat(folder.get(), "file", F_OK, AT_SYMLINK_NOFOLLOW) == 0 ? 1 : 0;
        folder = base::Descriptor(::openat(folder.get(), std::string(200, 'd').c_str(), O_RDONLY | O_DIRECTORY));
    }
    return files;
}

TEST_F(Files, AFolderMovedAwayWhereTheSystemNoLongerNamesThePlaceIsTouchedNoFurther) {
    nest_long_names(dir / "tree", 40);
    // The descriptor is the removal's, which its thread closes once the call has been answered: it is looked at
    // through the link that leads to its folder, and so never used here.
    const auto is_the_folder = [](int descriptor, const base::Descriptor& folder) {
        struct stat one {};
        struct stat other {};
        return ::stat(fmt::format("/proc/self/fd/{}", descriptor).c_str(), &one) == 0 &&
               ::fstat(folder.get(), &other) == 0 && one.st_ino == other.st_ino;
    };
    // The 25th folder is renamed as the file of the 30th is removed; both lie more than four kilobytes of path deep,
    // before the move and after it.
    const base::Descriptor above_moved = long_names_below(dir / "tree", 24);
    const base::Descriptor in = long_names_below(dir / "tree", 30);
    const std::string name(200, 'd');
    std::optional<int> when_moved;
    const auto removed = with_calls_answered(
        SYS_unlinkat, [&] { return remove_tree(dir / "tree"); },
        [&](const seccomp_notif& call) {
            if (!when_moved && is_the_folder(static_cast<int>(call.data.args[0]), in)) {
                when_moved = files_of_long_names(base::Descriptor(::openat(above_moved.get(), name.c_str(), O_RDONLY)));
                EXPECT_EQ(::renameat(above_moved.get(), name.c_str(), above_moved.get(), "moved"), 0);
            }
            return 0;
        });

    ASSERT_TRUE(when_moved);
    EXPECT_THAT(message_of(removed), testing::HasSubstr("перемещена во время удаления"));
    // Of what went away, only the file whose removal was under way is gone.
    EXPECT_EQ(files_of_long_names(base::Descriptor(::openat(above_moved.get(), "moved", O_RDONLY))) + 1, *when_moved);
}

TEST_F(Files, ARemovalRefusesTheFolderItselfAndTheOneAbove) {
    write_file(dir / "tree/a/file", "");
    for (const char* path : {"tree/.", "tree/a/..", "tree/./", "tree/a/../"})
        EXPECT_TRUE(failed(remove_tree(dir / path), ErrorKind::Io, "Ошибка файлов: не удалось удалить")) << path;
    EXPECT_THAT(must(walk_files(dir.path(), cancel)), ElementsAre(dir / "tree/a/file"));
}

TEST_F(Files, ARemovalTouchesNothingBelowAMountPointInsideTheTreeAndRemovesTheRest) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "The mount needs a user namespace, which only a process of one thread may enter, and TSan keeps a "
                    "thread of its own in every process, the forked child included.";
#endif
    for (const char* name : {"tree/a/file", "tree/mounted/hidden", "tree/z/file", "outside/1", "outside/2/3"})
        write_file(dir / name, "");
    // The mount is made in a namespace of the child's own, where it needs no root outside.
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe(pipe.data()), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        std::string said;
        if (const auto refused = support::enter_namespaces())
            said = "no namespaces: " + *refused;
        else if (::mount((dir / "outside").c_str(), (dir / "tree/mounted").c_str(), nullptr, MS_BIND, nullptr) != 0)
            said = fmt::format("cannot mount: {}", std::strerror(errno));
        else
            said = message_of(remove_tree(dir / "tree"));
        const bool written = ::write(pipe[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string said;
    std::array<char, 4096> buffer{};
    for (ssize_t count = 0; (count = ::read(pipe[0], buffer.data(), buffer.size())) > 0;)
        said.append(buffer.data(), count);
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    ASSERT_THAT(said, testing::Not(testing::StartsWith("no namespaces")))
        << "This test needs a mount namespace of its own, as root or as a user whom the system lets make user namespaces.";

    EXPECT_EQ(said, fmt::format("Ошибка файлов: в «{}» подключена другая файловая система; её файлы не тронуты.",
                                (dir / "tree/mounted").string()));
    EXPECT_THAT(must(walk_files(dir.path(), cancel)),
                ElementsAre(dir / "outside/1", dir / "outside/2/3", dir / "tree/mounted/hidden"));
    EXPECT_THAT(must(list_folder(dir / "tree")), ElementsAre(dir / "tree/mounted"));
}

TEST(TempDir, OneThatCannotBeRemovedFailsItsTest) {
    fs::path left;
    // Its file cannot be removed, and the process keeps every descriptor that a sanitizer takes on the error path.
    with_unlinks_answered(
        [&] {
            EXPECT_NONFATAL_FAILURE(
                {
                    const TempDir temporary;
                    left = temporary.path();
                    write_file(temporary / "a/file", "");
                    EXPECT_TRUE(
                        failed(remove_tree(temporary.path()), ErrorKind::Io,
                               fmt::format("Ошибка файлов: не удалось удалить «{}»", (left / "a/file").string())));
                },
                "cannot remove");
            return true;
        },
        [](const fs::path&, std::string_view name) { return name == "file" ? EACCES : 0; });
    EXPECT_TRUE(is_present(left / "a/file"));
    EXPECT_TRUE(succeeded(remove_tree(left)));
}

TEST_F(Files, ARecordSetAsideWithinTheSameSecondAsAnotherKeepsTheOther) {
    const fs::path record = dir / "record.json";
    write_file(record, "second");
    // Whichever second the record is set aside in, one was set aside in it before.
    std::vector<fs::path> earlier;
    const auto now = std::chrono::system_clock::now();
    for (int second = 0; second < 60; ++second) {
        const std::time_t then = std::chrono::system_clock::to_time_t(now + std::chrono::seconds(second));
        std::tm utc{};
        ::gmtime_r(&then, &utc);
        std::array<char, 16> stamp{};
        std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &utc);
        earlier.push_back(dir / fmt::format("record.json.unreadable-{}", stamp.data()));
        write_file(earlier.back(), "first");
    }

    const fs::path aside = must(set_aside_unreadable(record));
    EXPECT_THAT(aside.filename().string(),
                testing::MatchesRegex("record\\.json\\.unreadable-[0-9]{8}-[0-9]{6}-[0-9a-f]{16}"));
    EXPECT_EQ(read_file(aside), "second");
    EXPECT_FALSE(is_present(record));
    for (const auto& file : earlier)
        EXPECT_EQ(read_file(file), "first") << file;
}

TEST_F(Files, SpaceIsMeasuredAtTheNearestExistingFolder) {
    EXPECT_TRUE(succeeded(ensure_space(dir / "not/yet", 1)));
    EXPECT_TRUE(failed(ensure_space(dir / "not/yet", 1'000'000'000'000 * mebibyte + 1), ErrorKind::NoSpace,
                       "Недостаточно свободного места. Требуется ещё не менее "));
    EXPECT_TRUE(failed(ensure_space(dir.path(), UINT64_MAX), ErrorKind::NoSpace));
    EXPECT_EQ(message_of(ensure_space("no/such/place", 1)), "Диск установки не найден.");
}

TEST(Space, WhatIsMissingCountsTheReserveAndRoundsUp) {
    constexpr std::uint64_t reserve = 64 * mebibyte;
    const struct {
        std::uint64_t available, bytes;
        std::optional<std::uint64_t> missing;
    } cases[]{
        {77'737 * mebibyte, 77'727 * mebibyte + 1, 55},
        {reserve + 10, 10, std::nullopt},
        {reserve + 9, 10, 1},
        {0, 0, 64},
        {reserve - 1, 0, 1},
        // The sum saturates rather than wrap round to a small number.
        {mebibyte, UINT64_MAX, (std::uint64_t{1} << 44) - 1},
        {UINT64_MAX, UINT64_MAX - reserve, std::nullopt},
    };
    for (const auto& [available, bytes, missing] : cases)
        EXPECT_EQ(missing_mebibytes(available, bytes), missing) << available << " free for " << bytes;
}

TEST_F(Files, AFailedWriteLeavesTheOldFileAndNothingElse) {
    const fs::path target = dir / "new/file";
    must(atomic_bytes(target, "old"));

    const auto result = [&] {
        const support::FileSizeLimit limit(4);
        return atomic_bytes(target, "far too long");
    }();

    EXPECT_TRUE(failed(result, ErrorKind::Io, "Ошибка файлов: "));
    EXPECT_EQ(read_file(target), "old");
    EXPECT_THAT(must(list_folder(dir / "new")), ElementsAre(target));
}

TEST_F(Files, ACopyReplacesOnlyWhenAllowedAndNotCancelled) {
    const std::string content = sandbox::noise("copy", 300'000);
    const fs::path copy = dir / "to/copy";
    write_file(dir / "source", content);
    write_file(copy, "old");
    const Cancel cancelled;
    cancelled.request(CancelMode::Stop);

    EXPECT_TRUE(failed(copy_atomic(dir / "source", copy, cancel, Existing::Refuse), ErrorKind::Io));
    EXPECT_TRUE(failed(copy_atomic(dir / "source", copy, cancelled), ErrorKind::Cancelled));
    EXPECT_EQ(read_file(copy), "old");

    must(copy_atomic(dir / "source", copy, cancel));
    must(copy_atomic(dir / "source", dir / "to/fresh", cancel, Existing::Refuse));
    EXPECT_EQ(must(sha256(copy, cancel)), base::sha256(content));
    EXPECT_THAT(must(list_folder(dir / "to")), ElementsAre(copy, dir / "to/fresh"));
}

TEST_F(Files, ReadingIsLimitedInSize) {
    const fs::path path = dir / "a.json";
    EXPECT_TRUE(failed(read_json_limited(path), ErrorKind::Io));
    write_file(path, "[1]\n");
    EXPECT_THAT(must(read_json_limited<std::vector<int>>(path)), ElementsAre(1));
    EXPECT_TRUE(succeeded(read_bytes(path, 4)));
    EXPECT_EQ(message_of(read_bytes("/dev/zero", 4, "endless")), "endless");
    write_file(path, "[1]x");
    EXPECT_TRUE(failed(read_json_limited(path), ErrorKind::Invalid, "Некорректные метаданные: "));
    fs::resize_file(path, metadata_limit + 1);
    EXPECT_EQ(message_of(read_json_limited(path)), "Слишком большой файл метаданных.");
}

TEST_F(Files, ATemporaryFolderGoesUnlessKept) {
    write_file(must(TempFolder::create(dir.path(), "gone-")).path() / "a/file", "");
    const fs::path kept = must(TempFolder::create(dir.path(), "kept-")).keep();
    EXPECT_THAT(must(list_folder(dir.path())), ElementsAre(kept));
}

TEST_F(Files, ExtractsEverythingOrOnlyNativeLibraries) {
    const std::vector<Entry> entries{{"empty/"}, {"z.txt", "text"}, {"lib/A.DYLIB", "native"}};
    EXPECT_THAT(must(extract(entries, 10, Extract::NativeLibraries)), ElementsAre(dir / "out/lib/A.DYLIB"));
    EXPECT_FALSE(is_present(dir / "out/z.txt"));
    EXPECT_THAT(must(extract(entries, 10)), ElementsAre(dir / "out/z.txt", dir / "out/lib/A.DYLIB"));
    EXPECT_EQ(read_file(dir / "out/lib/A.DYLIB"), "native");
    EXPECT_EQ(message_of(extract(entries, 9)), "Слишком большой распакованный архив.");
}

TEST_F(Files, AHostileArchiveWritesNothing) {
    fs::create_directories(dir / "out");
    EXPECT_EQ(message_of(extract({{"../escaped", "x"}})), "Путь выходит за папку профиля.");
    EXPECT_EQ(message_of(extract({{"link", "/etc", Entry::Type::Symlink}}, mebibyte, Extract::NativeLibraries)),
              "Ссылка в архиве.");
    EXPECT_EQ(message_of(extract({{.name = "bomb", .content = std::string(2 * mebibyte, 'a'), .declared_size = 1}})),
              "Слишком большой распакованный архив.");
    std::vector<Entry> crowd;
    while (crowd.size() <= 100'000)
        crowd.push_back({std::to_string(crowd.size())});
    EXPECT_EQ(message_of(extract(crowd)), "Слишком много файлов в архиве.");

    std::string damaged = sandbox::make_zip({{.name = "file", .content = "content", .stored = true}});
    damaged[damaged.find("content")] = 'X';
    for (const std::string& bytes : {damaged, std::string("no archive"), std::string()}) {
        write_file(dir / "a.zip", bytes);
        EXPECT_TRUE(failed(extract_zip(dir / "a.zip", dir / "out", cancel, mebibyte, Extract::Everything),
                           ErrorKind::Invalid, "Ошибка архива: "));
    }
    EXPECT_THAT(must(walk_files(dir.path(), cancel)), ElementsAre(dir / "a.zip"));
}

TEST_F(Files, DiagnosticsGoToTheLogsFolderOrTheNextBestPlace) {
    const profile::Store store(dir / "game");
    const std::string name = "launcher-diagnostics.jsonl";
    // Before the first install the game folder is not there yet, and a record has nowhere to go: no failure to tell.
    testing::internal::CaptureStderr();
    diagnostics::record(store, "before the first install");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(is_present(store.root()));
    // A game folder that is a file is one.
    write_file(store.root(), "");
    testing::internal::CaptureStderr();
    diagnostics::record(store, "homeless");
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex("Launcher diagnostics unavailable: .*; .*homeless.*\n"));
    fs::remove(store.root());

    fs::create_directories(store.root());
    diagnostics::record(store, "early", json::Object{{"b", 1}, {"a", "x"}});
    EXPECT_THAT(
        read_file(store.root() / name),
        testing::StartsWith(fmt::format(
            R"({{"fields":{{"a":"x","b":1}},"profile":"{0}/profiles/main","root":"{0}","stage":"early","time_unix_ms":)",
            store.root().string())));

    fs::create_directories(store.logs_dir());
    diagnostics::record(store, "first");
    diagnostics::record(store, "second");
    EXPECT_THAT(read_file(store.logs_dir() / name), testing::MatchesRegex("[^\n]*first[^\n]*\n[^\n]*second[^\n]*\n"));

    // A record that the disk takes only a part of is taken back, and the next one starts a line of its own.
    const std::string whole = read_file(store.logs_dir() / name);
    {
        const support::FileSizeLimit limit(whole.size() + 40);
        testing::internal::CaptureStderr();
        diagnostics::record(store, "cut");
        EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("cut"));
    }
    EXPECT_EQ(read_file(store.logs_dir() / name), whole);
    diagnostics::record(store, "third");
    EXPECT_THAT(read_file(store.logs_dir() / name), testing::MatchesRegex("([^\n]*\n){2}[^\n]*third[^\n]*\n"));
}

/// How many descriptors of this process have the file open.
std::size_t descriptors_of(const fs::path& file) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code closed;
        count += fs::read_symlink(entry.path(), closed) == file ? 1 : 0;
    }
    return count;
}

/// Another launcher on this game folder, stopped while it holds the log; it lets go when its input ends.
platform::Child hold(const fs::path& log) {
    platform::Command other{.program = "flock",
                            .arguments = {"--exclusive", log, "sh", "-c", "echo locked; exec timeout 60 cat"},
                            .input = platform::Stdio::pipe(),
                            .output = platform::Stdio::pipe()};
    platform::Child holder = platform::Child::spawn(other).value();
    std::array<char, 16> buffer{};
    EXPECT_EQ(holder.output().read(buffer).value(), "locked\n");
    return holder;
}

TEST_F(Files, ARecordWaitsForAnotherWriterOfTheLogOnlyForAWhile) {
    const profile::Store store(dir / "game");
    fs::create_directories(store.logs_dir());
    const fs::path log = store.logs_dir() / "launcher-diagnostics.jsonl";
    platform::Child holder = hold(log);

    testing::internal::CaptureStderr();
    diagnostics::record(store, "stuck");
    diagnostics::record(store, "still stuck");
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex("Launcher diagnostics unavailable: .*; .*stuck.*\n"
                                      "Launcher diagnostics unavailable: .*; .*still stuck.*\n"));
    EXPECT_FALSE(holder.try_wait().value()) << "the records gave up while the log was still locked";
    EXPECT_EQ(descriptors_of(log), 1) << "a stuck log is waited for once";
    EXPECT_EQ(read_file(log), "");

    holder.input().close();
    ASSERT_TRUE(holder.wait().value().success());
    ASSERT_TRUE(eventually([&] { return descriptors_of(log) == 0; }));
    diagnostics::record(store, "free");
    EXPECT_THAT(read_file(log), testing::MatchesRegex("[^\n]*free[^\n]*\n"));
}

/// Runs `work` in a child process in which every one of the system `calls` fails with `error`, once `works_there` has
/// shown that they do, and gives its exit code.
int where_calls_fail(std::initializer_list<long> calls, int error, const std::function<bool()>& works_there,
                     const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
        for (const long call : calls) {
            const auto to_error = static_cast<std::uint8_t>(calls.size() - (filter.size() - 1));
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), to_error, 0));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)));
        const sock_fprog program{.len = static_cast<unsigned short>(filter.size()), .filter = filter.data()};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(126);
        // The filter has to be the reason, or the test shows nothing.
        if (!works_there())
            ::_exit(125);
        // Nothing may escape to the test around it: an exception ends the child, as it would end the launcher.
        [&]() noexcept { work(); }();
        std::fflush(nullptr);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// As on a file system without locks, where every flock() fails with `error`.
int without_locks(int error, const std::function<void()>& work) {
    return where_calls_fail(
        {SYS_flock}, error, [&] { return ::flock(STDIN_FILENO, LOCK_EX) != 0 && errno == error; }, work);
}

/// As in a process at its limit of threads, where no thread can be created.
int without_threads(const std::function<void()>& work) {
    return where_calls_fail(
        {SYS_clone, SYS_clone3}, EAGAIN,
        [] {
            pthread_t thread{};
            const auto idle = [](void*) -> void* { return nullptr; };
            return ::pthread_create(&thread, nullptr, idle, nullptr) == EAGAIN;
        },
        work);
}

TEST_F(Files, DiagnosticsAreWrittenWhereTheFileSystemHasNoLocks) {
    const profile::Store store(dir / "game");
    fs::create_directories(store.logs_dir());
    for (const int error : {ENOLCK, EOPNOTSUPP}) {
        EXPECT_EQ(without_locks(error, [&] { diagnostics::record(store, fmt::format("unlocked-{}", error)); }), 0);
        EXPECT_THAT(read_file(store.logs_dir() / "launcher-diagnostics.jsonl"),
                    testing::HasSubstr(fmt::format("\"stage\":\"unlocked-{}\"", error)));
    }
}

TEST_F(Files, ARecordWhoseWaitCannotBeginGoesToStandardErrorAndTheWorkGoesOn) {
    const profile::Store store(dir / "game");
    fs::create_directories(store.logs_dir());
    const fs::path log = store.logs_dir() / "launcher-diagnostics.jsonl";
    platform::Child holder = hold(log);

    testing::internal::CaptureStderr();
    const int status = without_threads([&] {
        diagnostics::record(store, "threadless");
        diagnostics::record(store, "threadless again");
    });
    EXPECT_EQ(status, 0);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex("Launcher diagnostics unavailable: .*; .*threadless.*\n"
                                      "Launcher diagnostics unavailable: .*; .*threadless again.*\n"));
    EXPECT_EQ(read_file(log), "");
    holder.input().close();
    ASSERT_TRUE(holder.wait().value().success());
}

TEST_F(Files, TheOpenerGetsTheResolvedFolder) {
    const auto install_opener = [&](const std::string& script) {
        write_file(dir / "bin/xdg-open", "#!/bin/sh\n" + script);
        fs::permissions(dir / "bin/xdg-open", fs::perms::owner_all);
    };
    setenv("PATH", (dir / "bin").c_str(), 1);
    write_file(dir / "my game/file", "");
    fs::create_symlink("my game", dir / "link");

    EXPECT_TRUE(failed(shell::open_folder(dir / "missing"), ErrorKind::Io, "Не удалось открыть папку «"));
    EXPECT_TRUE(failed(shell::open_folder(dir / "link/file"), ErrorKind::Io, "находится файл, а не папка"));
    EXPECT_TRUE(failed(shell::open_folder(dir / "link"), ErrorKind::Io, "my game»: "));
    install_opener("exit 1");
    EXPECT_TRUE(failed(shell::open_folder(dir / "link"), ErrorKind::Io, "my game» (exit status: 1)"));
    install_opener(R"(printf %s "$1" > "$1/file")");
    EXPECT_EQ(must(shell::open_folder(dir / "link")), 0);
    EXPECT_EQ(read_file(dir / "link/file"), fs::canonical(dir / "my game"));
}

} // namespace
} // namespace game::files
