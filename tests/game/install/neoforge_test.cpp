#include "fixture.h"
#include "game/neoforge/processors.h"
#include "game/neoforge/variables.h"
#include "game/neoforge/versions.h"
#include "sandbox/archives.h"

namespace game::neoforge {
namespace {

TEST(NeoForge, TheNewestStableBuildIsChosenByNumber) {
    EXPECT_EQ(must(newest_listed("<latest>21.1.500</latest><version>21.1.10</version><version>21.1.9</version>"
                                 "<version>21.1.100-beta</version><version>21.10.64</version>"
                                 "<version>21.1.99999999999</version>")),
              "21.1.10");
    EXPECT_TRUE(failed(newest_listed("<version>21.0.167</version>"), ErrorKind::Invalid, "Не найдена стабильная"));
    EXPECT_TRUE(failed(newest_listed("\xff"), ErrorKind::Invalid, "Некорректные метаданные NeoForge."));
}

TEST(NeoForge, VariablesAreFilledInTheInstallersTextsButNotInPaths) {
    const support::TempDir folder;
    const auto root = fs::canonical(folder.path()) / "{SIDE} {";
    write_file(root / "installer.jar", "");
    const Installer installer{.installer_path = root / "installer.jar", .install_profile = parsed(R"({"data": {
        "A": {"client": "'{B}'"}, "B": {"client": "{ROOT}/it's"}, "LOOP": {"client": "{LOOP}"},
        "PATCH": {"client": "/data/patch"}, "JAR": {"client": "[g:a:1]"}, "MINECRAFT_VERSION": {"client": "own"}}})")};
    const auto variables = must(Variables::of(installer, root));

    EXPECT_EQ(must(variables.resolve("{A}")), root / "it's");
    EXPECT_EQ(must(variables.resolve("{PATCH}")), root / "processor-data/data/patch");
    EXPECT_EQ(must(variables.resolve("{JAR}")), root / "libraries/g/a/1/a-1.jar");
    EXPECT_EQ(must(variables.resolve("[g:a:1@zip]")), root / "libraries/g/a/1/a-1.zip");
    EXPECT_EQ(must(variables.resolve("{SIDE}-{MINECRAFT_VERSION}")), "client-own");
    EXPECT_TRUE(failed(variables.resolve("{SIDE}/{WHAT}"), ErrorKind::Invalid, "установщика: client/{WHAT}"));
    EXPECT_TRUE(failed(variables.resolve("{LOOP}"), ErrorKind::Invalid, "установщика: {LOOP}"));
}

TEST(NeoForge, TheMainClassComesFromTheManifest) {
    const support::TempDir folder;
    const auto main_class_in = [&](const char* manifest) {
        write_file(folder / "tool.jar", sandbox::make_zip({{"META-INF/MANIFEST.MF", manifest}}));
        return main_class(folder / "tool.jar");
    };
    EXPECT_EQ(must(main_class_in("Manifest-Version: 1.0\r\nMain-Class: a.Long\r\n Name\r\n")), "a.LongName");
    EXPECT_TRUE(failed(main_class_in("Main-Class: -javaagent\n"), ErrorKind::Invalid, "Некорректный Main-Class"));
    EXPECT_TRUE(failed(main_class_in("main-class: a.B\n"), ErrorKind::Invalid, "не задан Main-Class"));
}

} // namespace
} // namespace game::neoforge
