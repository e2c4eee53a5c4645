#include "base/embedded.h"
#include "fixture.h"
#include "game/java/supervisor.h"
#include "sandbox/archives.h"
#include "support/locales.h"

#include <fmt/format.h>

#include <clocale>

namespace game::java {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

using Variables = std::vector<std::pair<const char*, const char*>>;

class SupervisorTest : public testing::Test {
protected:
    // An earlier test of this process may have emptied the search path to hide the system's Java.
    SupervisorTest() { ::setenv("PATH", "/usr/bin:/bin", 1); }

    /// Gives this process, and so its children, the locale of the variables alone; returns them as a shell has them.
    static std::string use_locale(const Variables& variables) {
        for (const char* name :
             {"LC_ALL", "LANG", "LANGUAGE", "LC_CTYPE", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LC_COLLATE"})
            ::unsetenv(name);
        std::string named;
        for (const auto& [name, value] : variables) {
            ::setenv(name, value, 1);
            named += fmt::format("{}={} ", name, value);
        }
        return named;
    }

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
    use_locale({});
    // Run one after another on one log: the words of an earlier run are no account of a later one.
    const std::string full_disk = "Ошибка файлов: No space left on device. Подробности: " + log.string();
    EXPECT_TRUE(failed(run("cat /dev/zero > /dev/full"), ErrorKind::NoSpace, full_disk));
    EXPECT_TRUE(failed(run("exit 3"), ErrorKind::Invalid, "кодом 3."));
    EXPECT_TRUE(succeeded(run("echo 'No space left on device' >&2")));
    EXPECT_THAT(read_file(log), HasSubstr("cat: write error: No space left on device\n"));
}

TEST_F(SupervisorTest, AJavaChildThatFailsOnAFullDiskIsToldAsAFullDiskWhateverTheLocale) {
    // Russian in each character set that Debian has for it, beside the system's C.UTF-8.
    const support::Locales installed(
        {{"ru_RU.UTF-8", "UTF-8"}, {"ru_RU.CP1251", "CP1251"}, {"ru_RU.KOI8-R", "KOI8-R"}, {"ru_RU", "ISO-8859-5"}});
    const fs::path processor = folder / "processor.jar", clean = folder / "clean.jar", patch = folder / "patch.bin";
    write_file(processor, base::embedded("sandbox/processor.jar"));
    write_file(clean, sandbox::make_zip({{"Main.class", "main"}}));
    write_file(patch, "patch");
    // The sandbox's stand-in for a processor of the loader's installer, with its output on a full disk.
    const LoggedRun patching{TAVREL_SYSTEM_JAVA,
                             {"-cp", processor, "dev.tavrel.sandbox.Processor", "--task", "PATCH", "--clean", clean,
                              "--apply", patch, "--output", "/dev/full"},
                             folder.path(),
                             log,
                             1h};

    // Java writes its words in UTF-8, whatever character set its locale names.
    constexpr std::string_view russian = "На устройстве не осталось свободного места";
    constexpr std::string_view english = "No space left on device";
    const std::pair<Variables, std::string_view> cases[] = {
        {{}, english},
        {{{"LANG", "ru_RU.UTF-8"}}, russian},
        {{{"LC_ALL", "ru_RU.CP1251"}}, russian},
        {{{"LANG", "ru_RU.KOI8-R"}}, russian},
        {{{"LANG", "ru_RU"}}, russian},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "ru"}}, russian},
        {{{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "C"}}, english},
        {{{"LANG", "xx_YY.UTF-8"}}, english},
    };
    for (const auto& [variables, words] : cases) {
        const std::string named = use_locale(variables);
        fs::remove(log);
        // The launcher takes its own locale from the same variables, as the window does, and has put a full disk into
        // words of its own already: its texts are UTF-8 in every character set.
        ::setlocale(LC_ALL, "");
        EXPECT_EQ(Error(std::make_error_code(std::errc::no_space_on_device)).message,
                  fmt::format("Ошибка файлов: {}", words))
            << named;
        EXPECT_TRUE(failed(run_logged(patching, cancel, [](const std::string&) {}), ErrorKind::NoSpace,
                           fmt::format("Ошибка файлов: {}. Подробности: {}", words, log.string())))
            << named;
        ::setlocale(LC_ALL, "C");
        EXPECT_THAT(read_file(log), HasSubstr(fmt::format("java.io.IOException: {}\n", words))) << named;
    }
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
    const std::vector<Variables> locales{
        {},
        {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}},
        {{"LANG", "ru_RU.UTF-8"}},
        {{"LANG", "xx_YY.UTF-8"}},
        {{"LC_ALL", "xx_YY.UTF-8"}},
        {{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "xx_YY.UTF-8"}},
        {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "xx_YY.UTF-8"}},
    };
    for (const auto& variables : locales) {
        const std::string named = use_locale(variables);
        fs::remove(log);
        ASSERT_TRUE(succeeded(run_logged(
            {TAVREL_SYSTEM_JAVA, {"-cp", classes, "-XshowSettings:properties", "-version"}, folder.path(), log, 1h},
            cancel, [](const std::string&) {})));
        EXPECT_THAT(read_file(log), AllOf(HasSubstr("java.class.path = " + classes.string() + "\n"),
                                          HasSubstr("sun.jnu.encoding = UTF-8\n")))
            << named;
    }
}

} // namespace
} // namespace game::java
