#include "base/deployment.h"
#include "fixture.h"
#include "game/java/managed.h"
#include "game/java/provision.h"
#include "game/java/selection.h"
#include "game/process/identity.h"
#include "sandbox/archives.h"

#include <fmt/format.h>

#include <unistd.h>

namespace game::java {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class JavaTest : public ClientTest {
protected:
    JavaTest() { must(manager.create_dirs()); }

    fs::path system_java(const fs::path& name, std::string_view version = "21", std::string_view arch = "aarch64") {
        const auto path = fs::canonical(box.state()) / name;
        write_script(path, fmt::format("echo 'java.specification.version = {}\n os.arch = {}' >&2", version, arch));
        return path;
    }

    fs::path found(Search search) { return must(find(manager, search, cancel)).value().java; }

    /// The runtime's own folder, below "runtime".
    fs::path folder_of(const Runtime& runtime) const {
        return *runtime.java.lexically_relative(manager.root() / "runtime").begin();
    }

    /// The names in "runtime".
    std::set<fs::path> in_runtimes() const {
        std::set<fs::path> names;
        for (const auto& entry : fs::directory_iterator(manager.root() / "runtime"))
            names.insert(entry.path().filename());
        return names;
    }
    Result<Runtime> provide() { return install_managed(manager, manager.downloader(), cancel, progress); }
};

TEST_F(JavaTest, AProbeSaysWhyACandidateIsUnfit) {
    write_script(box.state() / "crashes", "exit 3");
    const std::pair<fs::path, const char*> cases[] = {
        {"bin/java", "Java «bin/java»: укажите полный путь java"},      {box.state() / "missing", "No such file"},
        {box.state() / "crashes", "завершился с кодом exit status: 3"}, {system_java("old", "17"), "Нужна Java21"},
        {system_java("intel", "21", "x86_64"), "Нужна Java 21 ARM64."},
    };
    for (const auto& [java, reason] : cases)
        EXPECT_TRUE(failed(check_candidate(manager, "manual", java, cancel), ErrorKind::Java, reason)) << java;
    EXPECT_THAT(diagnostics(), HasSubstr(R"("result":"rejected","source":"manual")"));
}

TEST_F(JavaTest, ThePlayersChoiceComesBeforeTheManagedRuntimeAndThatBeforeTheSystems) {
    EXPECT_FALSE(must(find(manager, Search::SavedFirst, cancel)));
    const auto managed = must(provide()).java;
    const auto on_path = system_java("bin/java");
    const auto picked = system_java("picked/java");

    must(manager.set_java_choice(picked, profile::Preference::Set));
    EXPECT_EQ(found(Search::SavedFirst), picked);
    fs::remove(picked);
    EXPECT_TRUE(equivalent_path(found(Search::SavedFirst), managed));
    EXPECT_EQ(must(manager.load()).java_preferred, picked);

    ::setenv("JAVA_HOME", system_java("old/bin/java", "17").parent_path().parent_path().c_str(), 1);
    EXPECT_EQ(found(Search::SystemFirst), on_path);
    EXPECT_EQ(must(manager.load()).java_override, on_path);
    EXPECT_EQ(must(manager.load()).java_preferred, std::nullopt);
}

TEST_F(JavaTest, ATamperedRuntimeIsNeverRunAndIsRestoredWithoutTheNetwork) {
    must(provide());
    EXPECT_THAT(titles(), ElementsAre("Поиск Java 21 ARM64", "Загрузка Java 21 ARM64", "Распаковка Java 21 ARM64"));
    const auto first = must(provide());
    EXPECT_EQ(first.version, "21.0.5");
    fs::create_symlink(first.java, box.state() / "link");
    EXPECT_TRUE(is_managed_candidate(manager, box.state() / "link"));

    write_script(first.java, fmt::format(": > '{}'", (box.state() / "ran").string()));
    box.clear_requests();
    reports.clear();
    const auto second = must(provide());
    EXPECT_FALSE(fs::exists(box.state() / "ran"));
    EXPECT_EQ(read_file(second.java), sandbox::JavaVendor::java_script());
    EXPECT_THAT(titles(), ElementsAre("Восстановление Java 21 ARM64"));
    EXPECT_THAT(box.requests(), IsEmpty());
    EXPECT_THAT(diagnostics(), HasSubstr("java.managed.unavailable"));
}

TEST_F(JavaTest, ARestoredRuntimeReplacesTheOldOneOnceNoGameCanBeRunningIt) {
    const auto first = must(provide());
    const auto runtimes = manager.root() / "runtime";
    // Neither a link nor a name of another shape is a runtime's folder, and what they hold is not the launcher's.
    const fs::path lookalike = "temurin21-0123456789abcdef-0123456789abcdef";
    fs::create_directories(box.state() / "elsewhere/jdk");
    fs::create_directory_symlink(box.state() / "elsewhere", runtimes / lookalike);
    write_file(runtimes / "temurin21-mine/notes.txt", "mine");
    write_file(runtimes / "notes.txt", "mine");
    // Left by an unpack that was cut short, of a package that the receipt no longer names.
    const fs::path unfinished = "temurin21-fedcba9876543210-0123456789abcdef.staging";
    write_file(runtimes / unfinished / "jdk/release", "partial");
    const std::set<fs::path> others{"selected.json", lookalike, "temurin21-mine", "notes.txt"};

    const auto marker = must(process::marker_path(manager.root()));
    must(process::write_marker(marker, ::getpid()));
    write_file(first.java, "changed");
    const auto second = must(provide());
    ASSERT_NE(folder_of(second), folder_of(first));
    EXPECT_TRUE(fs::exists(runtimes / folder_of(first)));
    EXPECT_TRUE(fs::exists(runtimes / unfinished));

    fs::remove(marker);
    EXPECT_EQ(must(provide()).java, second.java);
    auto expected = others;
    expected.insert(folder_of(second));
    EXPECT_EQ(in_runtimes(), expected);

    write_file(second.java, "changed");
    const auto third = must(provide());
    expected.erase(folder_of(second));
    expected.insert(folder_of(third));
    EXPECT_EQ(in_runtimes(), expected);
    EXPECT_TRUE(fs::exists(box.state() / "elsewhere/jdk"));
    EXPECT_EQ(read_file(runtimes / "temurin21-mine/notes.txt"), "mine");
}

TEST_F(JavaTest, WhatIsUnpackedIsThePackageThatWasChecked) {
    must(provide());
    const std::string sha256 = read_managed_receipt(manager).value().runtime.package_sha256.value();
    const auto cached = manager.root() / fmt::format("cache/temurin21-{}.tar.gz", sha256);
    const auto package = must(download::Checksum::sha256(sha256).open_verified(cached, cancel)).value();

    // Another archive takes the place of the checked one, with a Java that leaves a trace if it ever runs.
    auto entries = sandbox::JavaVendor::jdk_entries();
    for (auto& entry : entries)
        if (entry.name.ends_with("/bin/java"))
            entry.content = fmt::format("#!/bin/sh\n: > '{}'\n", (box.state() / "ran").string());
    write_file(box.state() / "other.tar.gz", sandbox::make_tar_gz(entries));
    fs::rename(box.state() / "other.tar.gz", cached);

    const auto runtime = must(unpack_managed(manager, package, sha256, cancel));
    EXPECT_FALSE(fs::exists(box.state() / "ran"));
    EXPECT_EQ(read_file(runtime.java), sandbox::JavaVendor::java_script());
    EXPECT_TRUE(succeeded(verify_managed(manager, read_managed_receipt(manager).value(), cancel)));
}

TEST_F(JavaTest, EveryCopyOfTheVendorsLinksIsCheckedAndRestoredWithoutTheNetwork) {
    const auto jdk = [&] {
        const auto receipt = read_managed_receipt(manager).value();
        return receipt.runtime.java.parent_path().parent_path().parent_path().parent_path();
    };
    const auto digest = [&](const std::string& path) {
        const auto files = read_managed_receipt(manager).value().files;
        const auto found = std::ranges::find(files, path, &profile::ManagedFile::path);
        return found == files.end() ? "unlisted " + path : found->sha256;
    };
    must(provide());
    const std::pair<const char*, const char*> copies[] = {
        {"Contents/Home/legal/java.sql/LICENSE", "Contents/Home/legal/java.base/LICENSE"},
        {"Contents/Home/legal/jdk.localedata/cldr.md", "Contents/Home/legal/java.base/cldr.md"},
        {"Contents/Home/man/ja/man1/java.1", "Contents/Home/man/ja_JP.UTF-8/man1/java.1"},
        {"Contents/MacOS/libjli.dylib", "Contents/Home/lib/libjli.dylib"},
    };
    for (const auto& [copy, original] : copies) {
        const std::string listed = fmt::format("{}/{}", sandbox::JavaVendor::jdk_folder, copy);
        EXPECT_EQ(digest(listed), digest(fmt::format("{}/{}", sandbox::JavaVendor::jdk_folder, original)));
        const auto bytes = read_file(jdk() / copy);
        write_file(jdk() / copy, "changed");
        box.clear_requests();
        reports.clear();
        must(provide());
        EXPECT_THAT(diagnostics(), HasSubstr("Требуется восстановление файла: " + listed));
        EXPECT_EQ(read_file(jdk() / copy), bytes);
        EXPECT_THAT(titles(), ElementsAre("Восстановление Java 21 ARM64"));
        EXPECT_THAT(box.requests(), IsEmpty());
    }
}

TEST_F(JavaTest, AReceiptMustNameAListedExecutableInItsOwnFolder) {
    must(provide());
    const auto receipt = read_managed_receipt(manager).value();
    const auto home = receipt.runtime.java.parent_path().parent_path();
    const auto folder = home.parent_path().parent_path().parent_path();
    const std::pair<fs::path, const char*> cases[] = {
        {system_java("outside"), "вне папки клиента"},
        {manager.root() / "runtime/temurin21-0-0/jdk-21/Contents/Home/bin/java", "Некорректная папка"},
        {folder / "jdk-21/sub/Contents/Home/bin/java", "Некорректный путь"},
        {folder / "jdk-22/Contents/Home/bin/java", "отсутствует в списке"},
    };
    for (const auto& [java, message] : cases) {
        auto forged = receipt;
        forged.runtime.java = java;
        EXPECT_TRUE(failed(verify_managed(manager, forged, cancel), ErrorKind::Invalid, message)) << java;
    }
}

TEST_F(JavaTest, OnlyTheVendorsOwnReleasesAreDownloaded) {
    const auto package = vendor.release(sandbox::make_tar_gz({{"readme", "no Java here"}}));
    const std::string link(package.find("link")->as_string().value());
    const std::string releases(deployment::java_releases_url);
    const std::tuple<const char*, json::Value, const char*> cases[] = {
        {"link", releases + "%2e%2e/%2e%2e/other/jdk.tar.gz", "Неожиданный источник"},
        {"link", link + "?", "Неожиданный источник"},
        {"link", link + ".zip", "Неожиданный источник"},
        {"link", "no address", "Некорректный адрес"},
        {"checksum", 7, "Некорректные метаданные Java"},
        {"size", 0, "Некорректный размер"},
        {"size", (1ULL << 31) + 1, "Некорректный размер"},
    };
    for (const auto& [key, value, message] : cases) {
        auto offered = package;
        offered.set(key, value);
        vendor.offer(offered);
        EXPECT_TRUE(failed(provide(), ErrorKind::Java, message)) << json::compact(value);
    }
    EXPECT_THAT(box.requests(sandbox::JavaVendor::storage_url), IsEmpty());

    vendor.offer(package);
    const auto unfound = provide();
    EXPECT_TRUE(failed(unfound, ErrorKind::Java, "подготовить Java 21 ARM64: В архиве не найдена Java"));
    EXPECT_THAT(unfound.error().message, Not(HasSubstr(".."))) << unfound.error().message;
    EXPECT_TRUE(fs::is_empty(manager.root() / "runtime"));
}

TEST_F(JavaTest, OnlyAFailureOfTheNetworkCallsForCheckingTheConnection) {
    constexpr std::string_view advice = "Проверьте подключение к интернету и повторите установку.";
    vendor.release(sandbox::make_tar_gz({{"readme", "no Java here"}}));
    EXPECT_EQ(support::message_of(provide()),
              "Не удалось автоматически подготовить Java 21 ARM64: В архиве не найдена Java 21 ARM64.");

    box.inject(deployment::java_api_url, sandbox::fault::Status{503});
    const auto offline = provide();
    EXPECT_TRUE(failed(offline, ErrorKind::Java, "Не удалось автоматически подготовить Java 21 ARM64: "));
    EXPECT_TRUE(support::message_of(offline).ends_with(advice)) << support::message_of(offline);
}

} // namespace
} // namespace game::java
