#include "fixture.h"
#include "game/metadata/document.h"
#include "game/metadata/libraries.h"
#include "game/metadata/version.h"

namespace game::metadata {
namespace {

using testing::ElementsAre;
using testing::Field;

TEST(Metadata, RulesAreJudgedForMacOsOnArm) {
    const std::pair<const char*, bool> cases[] = {
        {R"([])", false},
        {R"(null)", false},
        {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", false},
        {R"([{"action":"allow"},{"action":"disallow","os":{"name":"windows"}}])", true},
        {R"([{"action":"allow"},7])", false},
        {R"([{"action":"allow","os":{"name":"linux"}}])", false},
        {R"([{"action":"allow","os":{"arch":"x86|aarch"}}])", false},
        {R"([{"action":"allow","os":{"arch":"aarch.*"}}])", true},
        {R"([{"action":"allow","os":{"arch":"("}}])", false},
        {R"([{"action":"allow","os":{"version":"^10\\.5\\.\\d$"}}])", false},
        {R"([{"action":"allow","features":{"demo":true}}])", false},
        {R"([{"action":"allow","features":{"demo":false}}])", true},
    };
    for (const auto& [rules, expected] : cases)
        EXPECT_EQ(allowed(json::Object{{"rules", parsed(rules)}}), expected) << rules;
}

TEST(Metadata, ArgumentsAreFlattenedAndFilled) {
    const auto document = parsed(R"({"arguments": {
        "jvm": ["a", {"value": ["b", "c"]}, {"value": "d"}, {"rules": [], "value": 7}, 7], "game": [{"value": [7]}]}})");
    EXPECT_THAT(must(argument_values(document, "jvm")), ElementsAre("a", "b", "c", "d"));
    EXPECT_TRUE(failed(argument_values(document, "game"), ErrorKind::Invalid, "Некорректный аргумент версии."));
}

TEST(Metadata, MavenCoordinatesBecomeSafePaths) {
    EXPECT_EQ(must(maven_path("a.b:c:1@zip")), "a/b/c/1/c-1.zip");
    EXPECT_EQ(must(maven_path("org.lwjgl:lwjgl:3.3.3:natives")), "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives.jar");
    for (const char* bad : {"a:b", "a:b:c:d:e", "a::c", "a:..:c", "a:b:c@", "a:b/x:c", ".a:b:c"})
        EXPECT_TRUE(failed(maven_path(bad), ErrorKind::Invalid)) << bad;
}

TEST(Metadata, OnlyTheLibrariesOfThisPlatformAreFetched) {
    const auto file = [](const char* url, json::Value path) {
        return json::Object{{"url", url}, {"sha1", std::string(40, 'a')}, {"size", 1}, {"path", std::move(path)}};
    };
    const auto library = [](const char* name, json::Object artifact) {
        return json::Object{{"name", name}, {"downloads", json::Object{{"artifact", std::move(artifact)}}}};
    };
    json::Object classified{{"name", "g:old:1"}, {"natives", json::Object{{"osx", "mac-${arch}"}}}};
    EXPECT_TRUE(failed(library_jobs({classified}, "/jars"), ErrorKind::Invalid, "Отсутствует native"));
    EXPECT_TRUE(failed(library_jobs({library("g:a:1", file("u", "../a.jar"))}, "/jars"), ErrorKind::Invalid));

    classified.set("downloads", json::Object{{"classifiers", json::Object{{"mac-64", file("old", "a/old.jar")}}}});
    const auto found = must(library_jobs({library("g:n:1:natives-macos-arm64", file("arm", nullptr)),
                                          library("g:n:1:natives-macos-patch", {}),
                                          library("g:made-later:1", file("", "made.jar")), classified},
                                         "/jars"));
    EXPECT_THAT(found.jobs, ElementsAre(Field(&download::Job::url, "arm"), Field(&download::Job::url, "old")));
    EXPECT_THAT(found.natives, ElementsAre("/jars/a/old.jar", "/jars/g/n/1/n-1-natives-macos-arm64.jar"));
}

TEST(Metadata, TheLoadersVersionOfALibraryReplacesTheGames) {
    const auto game = parsed(R"({"libraries": [{"name": "g:z:1"}, {"name": "g:a:1"}, {"name": "g:a:1:api"}]})");
    const auto loader = parsed(R"({"libraries": [{"name": "g:a:2@jar"}]})");
    EXPECT_EQ(json::compact(must(merged_libraries(game, loader))),
              R"([{"name":"g:a:2@jar"},{"name":"g:a:1:api"},{"name":"g:z:1"}])");
}

using VersionTest = ClientTest;

TEST_F(VersionTest, TheDocumentMustBeTheListedOneAndForJava21) {
    const auto fetch = [&](std::string_view id) { return fetch_version(manager.downloader(), id, cancel); };
    const auto version = must(fetch("1.21.1"));
    EXPECT_EQ(version.document, publisher.document());
    EXPECT_TRUE(failed(fetch("1.21"), ErrorKind::Invalid, "отсутствует в официальном манифесте"));

    box.inject(version.reference.url, sandbox::fault::WrongBytes{}, 1);
    EXPECT_TRUE(failed(fetch("1.21.1"), ErrorKind::Integrity, "контрольная сумма метаданных"));

    for (const json::Value& major : {json::Value(17), json::Value(21.0)}) {
        publisher.amend("javaVersion", json::Object{{"majorVersion", major}});
        EXPECT_TRUE(failed(fetch("1.21.1"), ErrorKind::Invalid, "Неожиданная версия"));
    }
}

} // namespace
} // namespace game::metadata
