#include "fixture.h"
#include "game/java/archive.h"
#include "sandbox/archives.h"
#include "sandbox/services/java_vendor.h"
#include "support/small_stack.h"

#include <fmt/format.h>

#include <sys/stat.h>

namespace game::java {
namespace {

using Entries = std::vector<sandbox::ArchiveEntry>;
using enum sandbox::ArchiveEntry::Type;

/// The entries of a real folder, as a tar of it below `prefix` would hold them.
Entries entries_of(const fs::path& folder, const std::string& prefix) {
    Entries entries{{prefix}};
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const auto name = prefix + item.path().lexically_relative(folder).string();
        if (item.is_symlink())
            entries.push_back({name, fs::read_symlink(item.path()).string(), Symlink});
        else if (item.is_directory())
            entries.push_back({name + "/"});
        else
            entries.push_back({name, read_file(item.path())});
    }
    return entries;
}

/// Fails unless both hold the same: files with the same bytes and modes, folders with the same names.
void expect_same_tree(const fs::path& copy, const fs::path& original) {
    ASSERT_FALSE(fs::is_symlink(copy)) << copy;
    EXPECT_EQ(fs::status(copy).permissions(), fs::status(original).permissions()) << copy;
    if (!fs::is_directory(original)) {
        EXPECT_EQ(read_file(copy), read_file(original)) << copy;
        return;
    }
    std::vector<fs::path> names;
    for (const auto& item : fs::directory_iterator(original))
        names.push_back(item.path().filename());
    std::vector<fs::path> copied;
    for (const auto& item : fs::directory_iterator(copy))
        copied.push_back(item.path().filename());
    std::ranges::sort(names);
    std::ranges::sort(copied);
    ASSERT_EQ(copied, names) << copy;
    for (const auto& name : names)
        expect_same_tree(copy / name, original / name);
}

class JavaArchiveTest : public testing::Test {
protected:
    Result<std::vector<profile::ManagedFile>> extract(const std::string& archive) {
        fs::remove_all(staging);
        fs::create_directories(staging);
        write_file(folder / "jdk.tar.gz", archive);
        return extract_archive(base::Descriptor::open(folder / "jdk.tar.gz", O_RDONLY).value(), staging, {});
    }

    support::TempDir folder;
    fs::path staging = folder / "runtime/staging";
};

TEST_F(JavaArchiveTest, ModesFollowTheUmaskAndNeverLetOthersWrite) {
    struct Case {
        mode_t umask;
        unsigned archived;
        unsigned file;
        unsigned folder;
    };
    const Case cases[] = {
        {022, 04755, 0755, 0755},
        {022, 0777, 0755, 0755},
        {0, 0666, 0644, 0755},
        {027, 0775, 0750, 0750},
    };
    for (const auto& [umask, archived, file, folder] : cases) {
        const mode_t usual = ::umask(umask);
        const auto listed = extract(sandbox::make_tar_gz(
            {{"./"}, {"./jdk/bin/java", "run", File, archived}, {"jdk/java", "bin/java", Symlink, 0777}}));
        ::umask(usual);
        ASSERT_TRUE(succeeded(listed)) << listed.error().message;
        ASSERT_EQ(listed->size(), 2U);
        EXPECT_EQ((*listed)[0].path, "jdk/bin/java");
        for (const auto* path : {"jdk/bin/java", "jdk/java"})
            EXPECT_EQ(fs::status(staging / path).permissions(), fs::perms(file)) << path << " " << std::oct << umask;
        for (const auto* path : {"jdk", "jdk/bin"})
            EXPECT_EQ(fs::status(staging / path).permissions(), fs::perms(folder)) << path << " " << std::oct << umask;
    }
}

TEST_F(JavaArchiveTest, AHostileEntryIsRefusedBeforeAnythingIsWritten) {
    const std::pair<sandbox::ArchiveEntry, const char*> cases[] = {
        {{"../outside", "x"}, ""},
        {{"/absolute", "x"}, ""},
        {{"jdk/pipe", "", Fifo}, "Недопустимый тип"},
        {{"jdk/link", "../../y", Symlink}, "выходит за архив"},
        {{"jdk/link", "/etc", Symlink}, "выходит за архив"},
        {{"jdk/link", "..", Symlink}, "Недопустимая ссылка"},
        {{"jdk/link", "../y", Hardlink}, "выходит за архив"},
    };
    for (const auto& [entry, message] : cases) {
        EXPECT_TRUE(failed(extract(sandbox::make_tar_gz({{"first", "x"}, entry})), ErrorKind::Invalid, message))
            << entry.name << " " << entry.content;
        EXPECT_TRUE(fs::is_empty(staging));
    }
}

TEST_F(JavaArchiveTest, ALinkThatStaysInsideBecomesACopyOfWhatItPointsAt) {
    const auto system_legal = fs::canonical(TAVREL_SYSTEM_JAVA).parent_path().parent_path() / "legal";
    const std::pair<const char*, Entries> cases[] = {
        {"the vendor's JDK", sandbox::JavaVendor::jdk_entries()},
        {"this system's legal notices", entries_of(system_legal, "jdk/Contents/Home/legal/")},
        {"links through links",
         {{.name = "jdk/bin/java", .content = "run", .permissions = 0755},
          {"jdk/java", "bin/java", Symlink},
          {"jdk/again", "java", Symlink},
          {"jdk/through", "lib/bin/java", Symlink},
          {"jdk/lib/bin", "../bin", Symlink},
          {"jdk/man/ja_JP/java.1", "ja"},
          {"jdk/man/ja_JP/links/java.1", "../java.1", Symlink},
          {"jdk/man/ja", "ja_JP", Symlink}}},
    };
    for (const auto& [shape, entries] : cases) {
        const auto listed = extract(sandbox::make_tar_gz(entries));
        ASSERT_TRUE(succeeded(listed)) << shape << ": " << listed.error().message;
        std::size_t links = 0;
        for (const auto& entry : entries) {
            if (entry.type != Symlink)
                continue;
            ++links;
            const auto target = (fs::path(entry.name).parent_path() / entry.content).lexically_normal();
            expect_same_tree(staging / entry.name, staging / target);
            if (!fs::is_directory(staging / entry.name)) {
                EXPECT_EQ(std::ranges::count(*listed, entry.name, &profile::ManagedFile::path), 1) << entry.name;
            }
        }
        EXPECT_GT(links, 2U) << shape;
    }
}

TEST_F(JavaArchiveTest, LinksAreRefusedAndNeverWrittenThrough) {
    // Read as text, the target of "out" is "a"; on disk it is the folder that holds the staging folder.
    const sandbox::ArchiveEntry up{"a/b/up", "..", Symlink};
    const sandbox::ArchiveEntry out{"out", "a/b/up/../../runtime/..", Symlink};
    write_file(folder / "runtime/runtime/precious", "kept");
    Entries many_copies{{"lib/big", std::string(1 << 20, 'j')}};
    for (int i = 0; i < 2048; ++i)
        many_copies.push_back({fmt::format("legal/{}", i), "../lib/big", Symlink});
    Entries many_files;
    for (int i = 0; i < 100; ++i)
        many_files.push_back({fmt::format("lib/{}", i), "x"});
    for (int i = 0; i < 1000; ++i)
        many_files.push_back({fmt::format("man/{}", i), "../lib", Symlink});
    // Longer than the system follows, though it ends in a file.
    Entries long_chain{{"jdk/link-0", "x"}};
    for (int i = 1; i <= 48; ++i)
        long_chain.push_back({fmt::format("jdk/link-{}", i), fmt::format("link-{}", i - 1), Symlink});
    const std::tuple<Entries, ErrorKind, const char*> cases[] = {
        {{up, out}, ErrorKind::Invalid, "выходит за папку установки"},
        {{up, out, {"out/runtime/precious", "lost"}}, ErrorKind::Invalid, "Символьная ссылка"},
        {{{"file", "x"}, {"link", "file", Hardlink}}, ErrorKind::Invalid, "Необычный тип"},
        {{{"jdk/link", "missing", Symlink}}, ErrorKind::Invalid, "Недопустимая ссылка"},
        {{{"jdk/a", "b", Symlink}, {"jdk/b", "a", Symlink}}, ErrorKind::Invalid, "Недопустимая ссылка"},
        {long_chain, ErrorKind::Invalid, "Недопустимая ссылка"},
        {{{"jdk/file", "x"}, {"jdk/link", "file/x", Symlink}}, ErrorKind::Invalid, "Недопустимая ссылка"},
        {{{"jdk/man/ja_JP/java.1", "ja"}, {"jdk/man/ja", "..", Symlink}}, ErrorKind::Invalid, "Недопустимая ссылка"},
        {{{"jdk/a/b", "../c", Symlink}, {"jdk/c/d", "../a", Symlink}}, ErrorKind::Invalid, "Недопустимая ссылка"},
        {many_copies, ErrorKind::Invalid, "Слишком большой архив"},
        {many_files, ErrorKind::Invalid, "много файлов"},
    };
    for (const auto& [entries, kind, message] : cases) {
        auto shaped = sandbox::JavaVendor::jdk_entries();
        shaped.insert(shaped.end(), entries.begin(), entries.end());
        EXPECT_TRUE(failed(extract(sandbox::make_tar_gz(shaped)), kind, message))
            << message << " " << entries.back().name;
    }
    EXPECT_EQ(read_file(folder / "runtime/runtime/precious"), "kept");
}

TEST_F(JavaArchiveTest, ADeepChainOfFolderLinksIsRefusedOnASmallStack) {
    // Each folder links to the next, so that the copy of the first link is as deep as the chain: deeper than a plan
    // that went down the stack for each folder could go on a stack as small as a secondary thread's.
    constexpr int folders = 505;
    Entries chain;
    for (int i = 0; i < folders; ++i) {
        chain.push_back({fmt::format("jdk/d/{}/", i)});
        if (i + 1 < folders)
            chain.push_back({fmt::format("jdk/d/{}/n", i), fmt::format("../{}", i + 1), Symlink});
    }
    // The archive leaves room for the deepest copy, that of the first link, but not for the next one as well, so that
    // the refusal comes soon after it.
    constexpr std::size_t room_left = 600;
    Entries padded(100'000 - chain.size() - room_left, {"./"});
    padded.insert(padded.end(), chain.begin(), chain.end());
    const auto archive = sandbox::make_tar_gz(padded);
    const auto listed = support::on_small_stack(256 << 10, [&] { return extract(archive); });
    EXPECT_TRUE(failed(listed, ErrorKind::Invalid, "много файлов"));
}

TEST_F(JavaArchiveTest, ACutArchiveIsAnError) {
    const auto whole = sandbox::make_tar_gz({{"file", sandbox::noise("file", 200'000)}});
    EXPECT_TRUE(failed(extract(whole.substr(0, whole.size() / 2)), ErrorKind::Io));
}

TEST_F(JavaArchiveTest, TheNumberOfEntriesIsLimited) {
    EXPECT_TRUE(failed(extract(sandbox::make_tar_gz(Entries(100'001, {"./"}))), ErrorKind::Invalid, "много файлов"));
}

} // namespace
} // namespace game::java
