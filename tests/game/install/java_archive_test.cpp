#include "fixture.h"
#include "game/java/archive.h"
#include "sandbox/archives.h"

namespace game::java {
namespace {

using Entries = std::vector<sandbox::ArchiveEntry>;
using enum sandbox::ArchiveEntry::Type;

class JavaArchiveTest : public testing::Test {
protected:
    Result<std::vector<profile::ManagedFile>> extract(const std::string& archive) {
        fs::remove_all(staging);
        fs::create_directories(staging);
        write_file(folder / "jdk.tar.gz", archive);
        return extract_archive(folder / "jdk.tar.gz", staging, {});
    }

    support::TempDir folder;
    fs::path staging = folder / "runtime/staging";
};

TEST_F(JavaArchiveTest, KeepsPermissionsButNotSetUserId) {
    const auto listed = must(extract(sandbox::make_tar_gz({{"./"}, {"./jdk/bin/java", "run", File, 04755}})));
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].path, "jdk/bin/java");
    EXPECT_EQ(fs::status(staging / "jdk/bin/java").permissions(), fs::perms(0755));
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

TEST_F(JavaArchiveTest, LinksAreRefusedAndNeverWrittenThrough) {
    // Read as text, the target of "out" is "a"; on disk it is the folder that holds the staging folder.
    const sandbox::ArchiveEntry up{"a/b/up", "..", Symlink};
    const sandbox::ArchiveEntry out{"out", "a/b/up/../../runtime/..", Symlink};
    write_file(folder / "runtime/runtime/precious", "kept");
    const std::pair<Entries, const char*> cases[] = {
        {{{"file", "x"}, {"link", "file", Symlink}}, "Необычный тип"},
        {{{"file", "x"}, {"link", "file", Hardlink}}, "Необычный тип"},
        {{up, out}, "выходит за папку установки"},
        {{up, out, {"out/runtime/precious", "lost"}}, "Символьная ссылка"},
    };
    for (const auto& [entries, message] : cases)
        EXPECT_TRUE(failed(extract(sandbox::make_tar_gz(entries)), ErrorKind::Invalid, message)) << message;
    EXPECT_EQ(read_file(folder / "runtime/runtime/precious"), "kept");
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
