#include "game/auth/config.h"

#include "base/deployment.h"
#include "support/files.h"
#include "support/results.h"

#include <cstdlib>

namespace game::auth {
namespace {

using namespace support;

const Config built_in{1, "tavrelholm", std::string(deployment::game_server)};

struct ServerConfig : testing::Test {
    ServerConfig() {
        ::setenv("HOME", home.path().c_str(), 1);
        ::unsetenv("TAVREL_GAME_AUTH_CONFIG");
    }

    static void store(const Config& config) { write_file(must(Config::path()), json::compact(json::to_value(config))); }

    TempDir home;
};

TEST_F(ServerConfig, IsTheCommunitysOwnUntilAFileSaysOtherwise) {
    EXPECT_EQ(must(Config::load()), built_in);
    EXPECT_TRUE(fs::is_empty(home.path()));

    for (const Config& kept : {Config{1, "friends", "localhost:1"}, Config{1, "native-tavrel", "far.example:1"}}) {
        store(kept);
        EXPECT_EQ(must(Config::load()), kept);
    }
}

TEST_F(ServerConfig, DevelopmentAndOutdatedFilesAreReplaced) {
    for (const Config& outdated : {Config{1, "tavrel-local-test", "localhost.:25579"},
                                   Config{1, "tavrelholm", std::string(deployment::former_game_server)}}) {
        store(outdated);
        EXPECT_EQ(must(Config::load()), built_in);
        EXPECT_EQ(read_file(must(Config::path())),
                  "{\n  \"format\": 1,\n  \"server_id\": \"tavrelholm\",\n  \"address\": \"" + built_in.address +
                      "\"\n}");
    }
}

TEST_F(ServerConfig, AFileNamedByTheEnvironmentHasNoDefaultAndIsNeverReplaced) {
    const fs::path file = home / "chosen.json";
    ::setenv("TAVREL_GAME_AUTH_CONFIG", file.c_str(), 1);
    EXPECT_TRUE(failed(Config::load(), ErrorKind::GameConfiguration, file.string()));
    write_file(file, R"({"format":1,"server_id":"a","address":"a:1","token":""})");
    EXPECT_TRUE(failed(Config::load(), ErrorKind::GameConfiguration, "ещё не настроен"));
    store({2, "a", "a:1"});
    EXPECT_TRUE(failed(Config::load(), ErrorKind::GameConfiguration, "Проверьте конфигурацию"));

    const Config development{1, "tavrel-local-test", "127.0.0.1:25579"};
    store(development);
    EXPECT_EQ(must(Config::load()), development);
}

TEST_F(ServerConfig, NamesAServerByIdHostAndPortAlone) {
    for (const char* address : {"a.example:443", "[2001:db8::1]:25565", "192.0.2.1:65535"})
        EXPECT_TRUE(succeeded(Config{1, std::string(64, 'a'), address}.validate())) << address;
    for (const char* address : {"a", "a:", ":1", "a:0", "a:65536", "[::1]", "me@a:1", "a:1/", "a:1?", "a:1#", "a:1 ",
                                "a\u00a0:1", "https://a:1"})
        EXPECT_FALSE((Config{1, "a", address}.validate())) << address;
    for (const std::string& id : {std::string(), std::string("Upper"), std::string(65, 'a')})
        EXPECT_FALSE((Config{1, id, "a:1"}.validate())) << id;
}

TEST_F(ServerConfig, AServerOnThisMachineIsNeverTheOfficialOne) {
    for (const char* address : {"LocalHost.:1", "127.9.9.9:1", "[::1]:1", "[::ffff:127.0.0.1]:1"})
        EXPECT_FALSE((Config{1, "tavrelholm", address}.is_official())) << address;
    for (const char* address : {"localhost.example:1", "128.0.0.1:1", "[::2]:1"})
        EXPECT_TRUE((Config{1, "tavrelholm", address}.is_official())) << address;
}

} // namespace
} // namespace game::auth
