#include "game/client_defaults/seed.h"

#include "game/install/manager.h"
#include "support/files.h"
#include "support/results.h"

#include <cstdlib>

namespace game::client_defaults {
namespace {

using namespace support;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

constexpr auto cull_leaves = "cullleaves-neoforge-4.1.1+1.21.1.jar";

TEST(DefaultOptions, AFreshClientGetsOptionsAndMissingConfigs) {
    const TempDir game;
    write_file(game / "config/iris.properties", "mine");
    write_file(game / "mods" / cull_leaves, "jar");

    EXPECT_EQ(must(seed_options(game.path())), SeedOutcome::Updated);

    const std::string options = read_file(game / "options.txt");
    EXPECT_THAT(options, StartsWith("version:3955\nao:true\nautoJump:false\n"));
    EXPECT_THAT(options, HasSubstr("\nrenderClouds:\"false\"\n"));
    EXPECT_THAT(options, EndsWith("\ntutorialStep:none\n"));
    EXPECT_EQ(read_file(game / "config/iris.properties"), "mine");
    EXPECT_THAT(read_file(game / "config/voicechat/voicechat-client.properties"), HasSubstr("muted=true"));
    EXPECT_TRUE(fs::exists(game / "config/cullleaves.json"));
    EXPECT_FALSE(fs::exists(game / "config/presencefootsteps"));
}

TEST(DefaultOptions, FollowTheLaunchersOwnLinesInTheirStyleAndOnlyOnce) {
    const std::pair<std::string, std::string> cases[] = {
        {"resourcePacks:[]\r\n\r\n", "version:3955\r\nao:true\r\n"},
        {"resourcePacks:[]\r", "version:3955\rao:true\r"},
        {"\uFEFFversion:1\nincompatibleResourcePacks:[]", "\nao:true\n"},
    };
    for (const auto& [before, appended] : cases) {
        const TempDir game;
        write_file(game / "options.txt", before);
        EXPECT_EQ(must(seed_options(game.path())), SeedOutcome::Updated);
        EXPECT_THAT(read_file(game / "options.txt"), StartsWith(before + appended));
        EXPECT_EQ(must(seed_options(game.path())), SeedOutcome::Preserved);
    }
}

TEST(DefaultOptions, AClientThatThePlayerHasTouchedGetsNothing) {
    for (const char* options : {"version:3955\nfov:0.0\n", "version:3955\rfov:0.0\r", "version\n"}) {
        const TempDir game;
        write_file(game / "options.txt", options);
        EXPECT_EQ(must(seed_options(game.path())), SeedOutcome::Preserved);
        EXPECT_EQ(read_file(game / "options.txt"), options);
        EXPECT_FALSE(fs::exists(game / "config"));
    }
}

TEST(DefaultOptions, UnusableOptionsAreAnError) {
    const TempDir game;
    write_file(game / "options.txt", "\xff");
    EXPECT_TRUE(failed(seed_options(game.path()), ErrorKind::Invalid, "UTF-8"));
    fs::remove(game / "options.txt");
    fs::create_directory(game / "options.txt");
    EXPECT_TRUE(failed(seed_options(game.path()), ErrorKind::Invalid, "Недопустимый файл настроек Minecraft."));
}

TEST(DefaultOptions, AModsConfigBelongsToExactlyItsFileName) {
    const TempDir game;
    for (const char* other : {"cullleaves-neoforge-4.1.2+1.21.1.jar", "../game", ""})
        must(seed_mod_config(game.path(), other));
    EXPECT_TRUE(fs::is_empty(game.path()));
    must(seed_mod_config(game.path(), cull_leaves));
    EXPECT_THAT(read_file(game / "config/cullleaves.json"), HasSubstr("cullRoots"));
}

TEST(ClientDefaults, EachOutcomeIsLoggedAndNoneStopsTheOtherStep) {
    const TempDir home;
    ::setenv("HOME", home.path().c_str(), 1);
    ::unsetenv("TAVREL_GAME_AUTH_CONFIG");
    const profile::Store store(home / "client");
    const auto seed_and_read_log = [&] {
        fs::remove(store.logs_dir() / "launcher-diagnostics.jsonl");
        seed_client_defaults(store);
        return read_file(store.logs_dir() / "launcher-diagnostics.jsonl");
    };
    {
        const install::Lock held = must(install::lock(store));
        EXPECT_THAT(seed_and_read_log(), HasSubstr(R"({"reason":"Busy"})"));
        EXPECT_TRUE(fs::is_empty(store.game_dir()));
    }
    write_file(store.game_dir() / "options.txt", "\xff");
    EXPECT_THAT(seed_and_read_log(), HasSubstr(R"({"options":"unavailable_or_invalid","servers":"updated"})"));
    fs::remove(store.game_dir() / "options.txt");
    EXPECT_THAT(seed_and_read_log(), HasSubstr(R"({"options":"updated","servers":"preserved"})"));
    ::setenv("TAVREL_GAME_AUTH_CONFIG", (home / "missing.json").c_str(), 1);
    EXPECT_THAT(seed_and_read_log(), HasSubstr(R"({"options":"preserved","servers":"server_not_configured"})"));
}

} // namespace
} // namespace game::client_defaults
