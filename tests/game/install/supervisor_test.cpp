#include "fixture.h"
#include "game/java/supervisor.h"

namespace game::java {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

class SupervisorTest : public testing::Test {
protected:
    // An earlier test of this process may have emptied the search path to hide the system's Java.
    SupervisorTest() { ::setenv("PATH", "/usr/bin:/bin", 1); }

    Result<void> run(const std::string& script, std::chrono::milliseconds limit = 1h) {
        return run_logged({"/bin/sh", {"-c", script}, folder.path(), log, limit}, cancel, [&](std::string line) {
            if (line == "cancel")
                cancel.request(CancelMode::Stop);
            reported.push_back(std::move(line));
        });
    }

    support::TempDir folder;
    fs::path log = folder / "logs/step.log";
    Cancel cancel;
    std::vector<std::string> reported;
};

TEST_F(SupervisorTest, AppendsBothStreamsAsBoundedLinesOfValidText) {
    ASSERT_TRUE(succeeded(run("printf '  %0100000d\\nlast\\377' 0")));
    ASSERT_TRUE(succeeded(run("echo again >&2")));
    EXPECT_EQ(read_file(log), "  " + std::string(65'534, '0') + "\nlast\uFFFDagain\n");
    EXPECT_EQ(reported.at(0), std::string(180, '0'));
}

TEST_F(SupervisorTest, EveryOtherEndIsAnErrorThatNamesTheLog) {
    EXPECT_TRUE(failed(run("exit 7"), ErrorKind::Invalid, "кодом 7. Подробности: " + log.string()));
    EXPECT_TRUE(failed(run("kill -9 $$"), ErrorKind::Invalid, "кодом неизвестно"));
    EXPECT_TRUE(failed(run("sleep 1000", 20ms), ErrorKind::Invalid, "Превышено время"));
}

TEST_F(SupervisorTest, CancellingKillsTheChildAndWhatItStarted) {
    EXPECT_TRUE(failed(run("sleep 1000 & echo cancel; wait"), ErrorKind::Cancelled, "Установка отменена"));
}

TEST_F(SupervisorTest, AFullDiskOutranksASuccessfulExit) {
    log = "/dev/full";
    EXPECT_TRUE(failed(run("echo line"), ErrorKind::NoSpace));
}

TEST_F(SupervisorTest, AChildThatFailsOnAFullDiskIsToldAsAFullDisk) {
    // Run one after another on one log: the words of an earlier run are no account of a later one.
    const std::string full_disk = "Ошибка файлов: No space left on device. Подробности: " + log.string();
    EXPECT_TRUE(failed(run("cat /dev/zero > /dev/full"), ErrorKind::NoSpace, full_disk));
    EXPECT_TRUE(failed(run("exit 3"), ErrorKind::Invalid, "кодом 3."));
    EXPECT_TRUE(succeeded(run("echo 'No space left on device' >&2")));
    EXPECT_THAT(read_file(log), HasSubstr("cat: write error: No space left on device\n"));
}

TEST_F(SupervisorTest, OptionsAndCredentialsOfTheLauncherDoNotReachJava) {
    for (const char* name : {"CLASSPATH", "_JAVA_OPTIONS", "github_token", "Db_Password", "MS_ID", "tavrel_test_x"})
        ::setenv(name, "withheld", 1);
    for (const char* name : {"TOKEN", "MSX_A"})
        ::setenv(name, "kept", 1);
    ASSERT_TRUE(succeeded(run("env")));
    EXPECT_THAT(read_file(log), AllOf(Not(HasSubstr("withheld")), HasSubstr("TOKEN=kept"), HasSubstr("MSX_A=kept")));
}

TEST_F(SupervisorTest, JavaReadsAClassPathInRussianWhateverTheLocale) {
    const fs::path classes = folder / "Моя игра/classes";
    fs::create_directories(classes);
    // None, the POSIX locale, and locales that this system lacks, as a terminal of another computer passes them on.
    const std::vector<std::vector<std::pair<const char*, const char*>>> locales{
        {},
        {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}},
        {{"LANG", "ru_RU.UTF-8"}},
        {{"LANG", "xx_YY.UTF-8"}},
        {{"LC_ALL", "xx_YY.UTF-8"}},
        {{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "xx_YY.UTF-8"}},
        {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "xx_YY.UTF-8"}},
    };
    for (const auto& variables : locales) {
        std::string named;
        for (const char* name : {"LC_ALL", "LANG", "LC_CTYPE", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LC_COLLATE"})
            ::unsetenv(name);
        for (const auto& [name, value] : variables) {
            ::setenv(name, value, 1);
            named += fmt::format("{}={} ", name, value);
        }
        fs::remove(log);
        ASSERT_TRUE(succeeded(run_logged(
            {TAVREL_SYSTEM_JAVA, {"-cp", classes, "-XshowSettings:properties", "-version"}, folder.path(), log, 1h},
            cancel, [](std::string) {})));
        EXPECT_THAT(read_file(log), AllOf(HasSubstr("java.class.path = " + classes.string() + "\n"),
                                          HasSubstr("sun.jnu.encoding = UTF-8\n")))
            << named;
    }
}

} // namespace
} // namespace game::java
