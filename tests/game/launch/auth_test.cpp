#include "game/launch/session.h"

#include "game/time_limit.h"
#include "support/game/scripted_account.h"
#include "support/results.h"

namespace game {
namespace {

using namespace std::chrono_literals;
using support::failed;
using support::succeeded;
using Kind = ScriptedAccount::Kind;

const json::Value identity = json::to_value(steve);

TEST(Identity, OnlyAWellFormedOneIsAccepted) {
    EXPECT_TRUE(succeeded(auth::Identity::parse(with(identity, "email", "ignored"))));
    EXPECT_TRUE(succeeded(auth::Identity::parse(with(identity, "nickname", std::string(16, 'n')))));
    EXPECT_TRUE(failed(auth::Identity::parse(with(identity, "skin_revision", "3")), ErrorKind::ConnectionAuth,
                       "Некорректный игровой профиль"));

    const std::vector<json::Member> flaws{
        {"user_id", std::string(42, 'u')},
        {"game_uuid", steve.bare_uuid()},
        {"game_uuid", std::string(33, 'a') + "---"},
        {"game_uuid", "g2345678-9abc-4def-8123-456789abcdef"},
        {"nickname", "ab"},
        {"nickname", std::string(17, 'n')},
        {"nickname", "--demo"},
    };
    for (const auto& [key, value] : flaws) {
        EXPECT_TRUE(
            failed(auth::Identity::parse(with(identity, key, value)), ErrorKind::ConnectionAuth, "недопустимую"))
            << json::compact(value);
    }
}

TEST(Identity, APermitMustBePublicAndForTheSamePlayer) {
    const auto permit_for = [](json::Value who) { return json::Object{{"private_test", false}, {"identity", who}}; };
    EXPECT_TRUE(succeeded(steve.admitted(permit_for(with(identity, "skin_revision", 4)))));

    EXPECT_TRUE(failed(steve.admitted(json::Array{}), ErrorKind::GameConfiguration));
    EXPECT_TRUE(failed(steve.admitted(json::Object{{"identity", identity}}), ErrorKind::GameConfiguration));
    EXPECT_TRUE(failed(steve.admitted(with(permit_for(identity), "private_test", true)), ErrorKind::GameConfiguration));
    EXPECT_TRUE(failed(steve.admitted(json::Object{{"private_test", false}}), ErrorKind::ConnectionAuth, "не вернул"));
    for (const json::Value& other :
         {with(identity, "nickname", "Alex"), with(identity, "user_id", std::string(43, 'x')),
          with(identity, "game_uuid", "02345678-9abc-4def-8123-456789abcdef")})
        EXPECT_TRUE(failed(steve.admitted(permit_for(other)), ErrorKind::TavrelSession, "изменился"));
}

TEST(AccountCall, FailuresAreSortedByWhatThePlayerCanDoAboutThem) {
    const std::vector<std::pair<auth::AccountError, ErrorKind>> cases{
        {{"network", "text", true}, ErrorKind::TavrelSession},
        {{"tavrel_session_required", "text"}, ErrorKind::TavrelSession},
        {{"network", "text"}, ErrorKind::AuthService},
        {{"game_server_unconfigured", "text"}, ErrorKind::GameConfiguration},
        {{"local", "text"}, ErrorKind::ConnectionAuth},
    };
    ScriptedAccount account;
    for (const auto& [error, kind] : cases) {
        account.answer(Kind::Identity, std::unexpected(error));
        EXPECT_TRUE(failed(auth::request_identity(account, {}), kind, "text")) << error.code;
    }
    account.answer(Kind::Identity, std::unexpected(auth::AccountError{"minecraft_entitlement_required", "text", true}));
    EXPECT_TRUE(failed(auth::request_identity(account, {}), ErrorKind::GameConfiguration, "требует обновления"));
}

TEST(AccountCall, ACancelledCallIsNotWaitedFor) {
    ScriptedAccount account;
    account.never_answer(Kind::Identity);
    const Cancel operation;
    EXPECT_TRUE(failed(auth::request_identity(account, TimeLimit(operation, 20ms).cancel()), ErrorKind::Cancelled));
    EXPECT_FALSE(operation.cancelled());

    const TimeLimit limit(operation, 1h);
    operation.request(CancelMode::Shutdown);
    EXPECT_EQ(limit.cancel().mode(), CancelMode::Shutdown);
}

TEST(Admission, DeveloperModesAreRefusedBeforeAPermitIsAskedFor) {
    ScriptedAccount account;
    const auto admit = [&](const char* local_test, const char* skins_test) {
        setenv("TAVREL_LOCAL_TEST", local_test, 1);
        setenv("TAVREL_SKINS_TEST", skins_test, 1);
        return launch::admit_player(account, steve, server, {}, [](const auto&) {});
    };
    EXPECT_TRUE(failed(admit("yes", "1"), ErrorKind::GameConfiguration, "задайте TAVREL_LOCAL_TEST=1"));
    EXPECT_TRUE(failed(admit("1", "1"), ErrorKind::GameConfiguration, "проверка скинов"));
    EXPECT_TRUE(failed(admit("1", ""), ErrorKind::GameConfiguration, "developer-сборку"));
    EXPECT_THAT(account.requests(), testing::IsEmpty());

    EXPECT_TRUE(succeeded(admit("0", "0")));
    EXPECT_THAT(account.requests(), testing::ElementsAre(R"(POST /v1/game/permit {"server_id":"tavrelholm"})"));
}

} // namespace
} // namespace game
