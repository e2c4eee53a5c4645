#include "game/launch/plan.h"

#include "base/embedded.h"
#include "base/text.h"
#include "game/launch/arguments.h"
#include "game/launch/auth_mod.h"
#include "handmade_client.h"

namespace game::launch {
namespace {

using support::failed;
using support::must;
using support::read_file;
using support::write_file;
using testing::ElementsAre;

std::vector<std::string> texts(const std::vector<metadata::Template>& arguments) {
    std::vector<std::string> texts;
    texts.reserve(arguments.size());
    for (const metadata::Template& argument : arguments)
        texts.push_back(argument.text());
    return texts;
}

TEST(LaunchPlan, JoinsBothVersionDocuments) {
    HandmadeClient client;
    const LaunchPlan plan = must(client.plan(6));

    const std::string home = "../../../profiles/main/installations/one";
    EXPECT_THAT(
        plan.jvm_arguments,
        ElementsAre("-Xmx6G", "-Xms512M", "-Dfile.encoding=UTF-8", "-Djava.library.path=" + home + "/natives", "-cp",
                    home + "/libraries/cpw/loader/2/loader-2.jar:" + home + "/libraries/org/shared/1/shared-1.jar",
                    "-DlibraryDirectory=" + home + "/libraries",
                    "-Dlog=file://" + client.temp.path().string() +
                        "/my%20%22games%22%3A%20100%25/profiles/main/installations/one/log_configs/client.xml"));
    EXPECT_THAT(texts(plan.game_arguments),
                ElementsAre("--username", "${auth_player_name}", "--uuid", "${auth_uuid}", "--version",
                            "neoforge-21.1.7", "--gameDir", client.store.game_dir().string(), "--assetsDir",
                            client.store.assets_dir().string(), "--accessToken", "${auth_access_token}",
                            "--launchTarget", "forgeclient"));
    EXPECT_EQ(plan.java, JAVA_EXECUTABLE);

    client.profile.java_override = "/chosen/java";
    EXPECT_EQ(must(client.plan()).java, "/chosen/java");
    EXPECT_EQ(must(client.plan(1)).jvm_arguments[0], "-Xmx2G");
    EXPECT_EQ(must(client.plan(258)).jvm_arguments[0], "-Xmx16G");
}

TEST(LaunchPlan, RefusesAClientThatIsNotTheExpectedOne) {
    struct Case {
        std::string HandmadeClient::*document;
        std::string_view from, to, message;
    };
    for (const auto& [document, from, to, message] : {
             Case{&HandmadeClient::neoforge, R"("1.21.1")", R"("1.21")", "Неверное наследование"},
             Case{&HandmadeClient::neoforge, "21.1.7", "21.1.8", "Неверное наследование"},
             Case{&HandmadeClient::neoforge, "BootstrapLauncher", "Other", "Неожиданный главный класс"},
             Case{&HandmadeClient::neoforge, "loader-2.jar", "absent.jar", "отсутствует библиотека"},
             Case{&HandmadeClient::neoforge, "forgeclient", "${auth_uuid}${secret}",
                  "Неизвестный параметр запуска: secret"},
             Case{&HandmadeClient::minecraft, "client.xml", "../../client.xml", ""},
         }) {
        HandmadeClient client;
        client.*document = base::text::replace_all(client.*document, from, to);
        EXPECT_TRUE(failed(client.plan(), ErrorKind::Invalid, message)) << to;
    }
    HandmadeClient client;
    client.profile.installation.reset();
    EXPECT_TRUE(failed(client.plan(), ErrorKind::Invalid, "Клиент не установлен."));
}

TEST(LaunchPlan, OnlyTheTemplateIsSearchedForPlaceholders) {
    const metadata::Variables folder{{"game_directory", "/games/${secret}"}};
    EXPECT_EQ(must(static_argument("--gameDir=${game_directory}", folder)).text(), "--gameDir=/games/${secret}");
    EXPECT_EQ(must(static_argument("${auth_uuid}:${game_directory}", folder)).text(), "${auth_uuid}:/games/${secret}");
    EXPECT_TRUE(failed(static_argument("${game_directory}${secret}", folder), ErrorKind::Invalid,
                       "Неизвестный параметр запуска: secret"));

    // Neither the plan nor the start looks again at what a value brought in.
    const metadata::Variables named{{"game_directory", "/games-${launcher_name}-${auth_player_name}"},
                                    {"launcher_name", "TavrelLauncher"}};
    const auto game_directory = must(static_argument("${game_directory}/x", named));
    EXPECT_EQ(game_directory.text(), "/games-${launcher_name}-${auth_player_name}/x");
    EXPECT_EQ(must(metadata::substitute(game_directory, {{"auth_player_name", "Steve"}})), game_directory.text());
    EXPECT_TRUE(failed(metadata::substitute(must(static_argument("-t=${auth_access_token}", {})), named),
                       ErrorKind::Invalid, "Неподдерживаемый параметр версии: -t=${auth_access_token}"));
}

TEST(LaunchPlan, TheBootstrapLeadsTheClassPathAndModulesLeaveIt) {
    const profile::Store store("/root/");
    LaunchPlan plan{.working_directory = store.game_dir(),
                    .jvm_arguments = {"-p", "a:b", "-cp", "a:c:d:e", "--module-path", "d"},
                    .classpath = {"/root/c"}};
    must(route_through_bootstrap(plan, store, "/root/runtime/boot.jar", "host:1"));
    EXPECT_THAT(plan.jvm_arguments,
                ElementsAre("-p", "a:b", "-cp", "../../../runtime/boot.jar:c:e", "--module-path", "d"));
    EXPECT_THAT(plan.classpath, ElementsAre("/root/runtime/boot.jar", "/root/c"));
    EXPECT_THAT(texts(plan.game_arguments), ElementsAre("--quickPlayMultiplayer", "host:1"));

    EXPECT_TRUE(failed(route_through_bootstrap(plan, store, "/rooted/boot.jar", ""), ErrorKind::Invalid, "вне"));
    plan.jvm_arguments = {"-Xss1M", "-cp"};
    EXPECT_TRUE(
        failed(route_through_bootstrap(plan, store, "/root/boot.jar", ""), ErrorKind::Invalid, "Нет classpath"));
}

TEST(ArgumentFile, EveryArgumentStaysOnOneLine) {
    EXPECT_EQ(argfile_quote("a \\\"b\r\n"), R"("a \\\"b\r\n")");
    EXPECT_EQ(argfile_quote(""), R"("")");
}

TEST(AuthMod, IsWrittenWhenMissingAndNeverOverwritten) {
    const support::TempDir root;
    const profile::Store store(root.path());
    const fs::path mods = store.game_dir() / "mods";
    const fs::path mod = mods / "tavrel-auth-neoforge-1.21.1-1.0.0.jar";
    const auto refused = [&](std::string_view text) {
        return failed(install_auth_mod(store), ErrorKind::GameConfiguration, text);
    };

    write_file(mods / "tavrel-auth-old.jar", "");
    EXPECT_TRUE(refused("другой Tavrel Auth Mod: " + (mods / "tavrel-auth-old.jar").string()));
    EXPECT_FALSE(fs::exists(mod));
    fs::rename(mods / "tavrel-auth-old.jar", mods / "tavrel-auth-old.jar.bak");

    const fs::path bootstrap = must(install_auth_mod(store));
    EXPECT_EQ(bootstrap, root / "runtime/tavrel-auth/bootstrap-1.1.1.jar");
    EXPECT_EQ(read_file(mod), base::embedded("jars/auth-mod.jar"));
    EXPECT_EQ(must(install_auth_mod(store)), bootstrap);

    fs::remove(bootstrap);
    fs::create_directory(bootstrap);
    EXPECT_TRUE(failed(install_auth_mod(store), ErrorKind::Io, "Ошибка файлов"));
    EXPECT_TRUE(fs::is_directory(bootstrap));
    fs::remove(bootstrap);

    write_file(bootstrap, "short");
    EXPECT_TRUE(refused("Защищённый загрузчик изменён"));
    EXPECT_EQ(read_file(bootstrap), "short");

    std::string changed = read_file(mod);
    changed.back() ^= 1;
    write_file(mod, changed);
    EXPECT_TRUE(refused("отличается от версии лаунчера"));
    EXPECT_EQ(read_file(mod), changed);
}

} // namespace
} // namespace game::launch
