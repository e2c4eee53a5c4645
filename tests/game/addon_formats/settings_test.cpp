#include "game/addon_formats/settings.h"

#include "support/files.h"
#include "support/results.h"

namespace game::addon_formats {
namespace {

using namespace support;
using game::ErrorKind;
using Names = std::vector<std::string>;

struct GameSettings : testing::Test {
    TempDir game;
    fs::path options_file = game / "options.txt";
    fs::path iris_file = game / "config/iris.properties";
};

TEST_F(GameSettings, AChangedListKeepsEveryOtherByteOfTheOptions) {
    const std::pair<std::string, std::string> cases[] = {
        {"a:1\r\nresourcePacks:[]\r\n\r\nb:ж: \n", "a:1\r\nresourcePacks:[\"ж\"]\r\n\r\nb:ж: \n"},
        {"resourcePacks:[\"1\"]\na:1\nresourcePacks:[\"2\"]\nb", "resourcePacks:[\"ж\"]\na:1\nb"},
        {"\uFEFFresourcePacks:[]", "\uFEFFresourcePacks:[\"ж\"]"},
        {"a:1\r\nb:2", "a:1\r\nb:2\r\nresourcePacks:[\"ж\"]\r\n"},
        {"a:1\rresourcePacks:[]\rb:2\r", "a:1\rresourcePacks:[\"ж\"]\rb:2\r"},
        {"incompatibleResourcePacks:[ \"x\" ]\n", "incompatibleResourcePacks:[ \"x\" ]\nresourcePacks:[\"ж\"]\n"},
    };
    for (const auto& [before, after] : cases) {
        write_file(options_file, before);
        GameOptions options = must(read_options(game.path()));
        options.resource_packs = {"ж"};
        EXPECT_TRUE(must(write_options(options)));
        EXPECT_EQ(read_file(options_file), after);
        EXPECT_EQ(must(read_options(game.path())).resource_packs, Names{"ж"});

        must(restore_options(options));
        EXPECT_EQ(read_file(options_file), before);
    }
}

TEST_F(GameSettings, MissingOptionsAreCreatedOnlyForAChangeAndRestoredToNothing) {
    GameOptions options = must(read_options(game.path()));
    EXPECT_FALSE(must(write_options(options)));
    EXPECT_FALSE(fs::exists(options_file));

    options.resource_packs = {"vanilla", "a"};
    options.incompatible_resource_packs = {"a"};
    must(write_options(options));
    EXPECT_EQ(read_file(options_file),
              "version:3955\nincompatibleResourcePacks:[\"a\"]\nresourcePacks:[\"vanilla\",\"a\"]\n");
    must(restore_options(options));
    EXPECT_FALSE(fs::exists(options_file));
}

TEST_F(GameSettings, WhatAnotherProgramWroteMeanwhileIsNotOverwritten) {
    GameOptions options = must(read_options(game.path()));
    const IrisSettings iris = must(read_iris(game.path()));
    write_file(options_file, "fov:1\n");
    write_file(iris_file, "a=1\n");

    options.resource_packs = {"x"};
    EXPECT_TRUE(failed(write_options(options), ErrorKind::Invalid, "Настройки Minecraft изменились."));
    EXPECT_TRUE(failed(write_iris(iris, "x.zip"), ErrorKind::Invalid, "Настройки Iris изменились."));
    EXPECT_EQ(read_file(options_file), "fov:1\n");
    EXPECT_EQ(read_file(iris_file), "a=1\n");
}

TEST_F(GameSettings, UnreadableOptionsAreRefused) {
    const std::pair<std::string, std::string> cases[] = {
        {"lang:\xff\n", "должен быть в UTF-8"},
        {"resourcePacks:[1]\n", "Некорректные метаданные"},
        {std::string((4 << 20) + 1, '\n'), "Слишком большой файл options.txt: больше 4 МБ."},
    };
    for (const auto& [bytes, message] : cases) {
        write_file(options_file, bytes);
        EXPECT_TRUE(failed(read_options(game.path()), ErrorKind::Invalid, message));
    }
    write_file(iris_file, std::string((4 << 20) + 1, '\n'));
    EXPECT_TRUE(failed(read_iris(game.path()), ErrorKind::Invalid, "Слишком большой файл iris.properties"));
}

TEST_F(GameSettings, IrisSettingsAreReadAsJavaReadsThem) {
    const struct {
        std::string bytes;
        std::optional<std::string> pack;
        bool enabled;
    } cases[] = {
        {"shaderPack=(internal)\nenableShaders=FALSE\n", std::nullopt, true},
        {"  shaderPack : a.zip\renableShaders false", "a.zip", false},
        {"shaderPack=a\nshader\\u0050ack=b\\\r\n   #c\\\\\nx=y", "b#c\\", true},
        {"#comment\\\nshaderPack=\\u0428\xe9\\ud83d\\ude00\\t", "Шé😀\t", true},
        {"other=1\\\nshaderPack=a", std::nullopt, true},
        {"shaderPack=a\\u12", std::nullopt, true},
    };
    for (const auto& test : cases) {
        write_file(iris_file, test.bytes);
        const IrisSettings iris = must(read_iris(game.path()));
        EXPECT_EQ(iris.shader_pack, test.pack) << test.bytes;
        EXPECT_EQ(iris.shaders_enabled, test.enabled) << test.bytes;
    }
}

TEST_F(GameSettings, SelectingAShaderKeepsEveryOtherIrisLine) {
    write_file(iris_file, "#\xe9\r\nshaderPack=old\\\r\n  .zip\r\n\r\n  a = 1\\\n 2\r\nenableShaders=false\r\nb");
    const std::string others = "#\xe9\r\n\r\n  a = 1\\\n 2\r\nb";

    must(write_iris(must(read_iris(game.path())), "My #1 Ш😀.zip"));
    EXPECT_EQ(read_file(iris_file),
              "enableShaders=true\r\nshaderPack=My\\ \\#1\\ \\u0428\\ud83d\\ude00.zip\r\n" + others);

    must(write_iris(must(read_iris(game.path())), std::nullopt));
    EXPECT_EQ(read_file(iris_file), "enableShaders=false\r\nshaderPack=\r\n" + others);
}

} // namespace
} // namespace game::addon_formats
