#include "game/ipc/channel.h"

#include "platform/child.h"
#include "support/files.h"
#include "support/game/scripted_account.h"
#include "support/results.h"
#include "support/wait.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace game::ipc {
namespace {

using namespace std::chrono_literals;
using support::failed;
using support::must;
using support::succeeded;
using testing::IsEmpty;
using Kind = ScriptedAccount::Kind;

std::string frame(std::string_view body) {
    const std::uint32_t length = htonl(body.size());
    return std::string(reinterpret_cast<const char*>(&length), sizeof length).append(body);
}

const std::string refusal = frame(R"({"status":"rejected","message":"Tavrel connection not authorized"})");
const std::string ask_identity = R"({"operation":"launch_identity"})";
const std::string identity_reply =
    frame(R"({"game_uuid":"12345678-9abc-4def-8123-456789abcdef",)"
          R"("nickname":"Steve_1","server_address":"192.0.2.10:25565","status":"tavrel_identity"})");

const json::Value challenge = json::Object{{"operation", "prove"},
                                           {"server_id", "tavrelholm"},
                                           {"connection_id", std::string(43, 'c')},
                                           {"challenge_id", std::string(43, 'h')},
                                           {"nonce", std::string(43, '-')},
                                           {"server_public_key", std::string(59, 's')},
                                           {"client_public_key", std::string(59, '_')},
                                           {"remote_host", "192.0.2.10"},
                                           {"remote_port", 25565}};

process::ProcessIdentity this_process() {
    return must(process::ProcessIdentity::of(getpid()));
}

/// The test's own process plays the game.
class ChannelTest : public testing::Test {
protected:
    void open(const process::ProcessIdentity& game = this_process(), std::chrono::milliseconds limit = 1h) {
        channel = std::make_unique<Channel>(must(Socket::prepare()), handler(), limit);
        must(channel->bind_process(game));
    }

    Handler handler() {
        return {account,
                steve,
                server,
                {*SocketAddress::parse("192.0.2.10", 25565), *SocketAddress::parse("fe80::1", 25565)}};
    }

    base::Descriptor send(std::string_view bytes) const {
        base::Descriptor connection(socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{AF_UNIX};
        channel->socket_path().native().copy(address.sun_path, sizeof address.sun_path);
        EXPECT_EQ(connect(connection.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::send(connection.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        return connection;
    }

    static std::string until_closed(const base::Descriptor& connection) {
        std::string received;
        for (char byte = 0; recv(connection.get(), &byte, 1, 0) == 1;)
            received += byte;
        return received;
    }

    /// All that the launcher says to one acknowledged request.
    std::string ask(std::string_view request) const { return until_closed(send(frame(request) + '\x01')); }

    static Result<json::Value> answer(Handler& handler, const json::Value& request) {
        return handler.answer(must(json::from_value<Challenge>(request)), {});
    }

    Handler handler_past_identity() {
        Handler ready = handler();
        must(answer(ready, must(json::parse(ask_identity))));
        return ready;
    }

    ScriptedAccount account;
    std::unique_ptr<Channel> channel;
};

TEST_F(ChannelTest, HandsOverTheIdentityOnceAndThenProves) {
    open();
    EXPECT_EQ(ask(json::compact(challenge)), refusal);
    EXPECT_THAT(account.requests(), IsEmpty());

    account.answer(Kind::Identity, with(json::to_value(steve), "nickname", "Alex"));
    EXPECT_EQ(ask(ask_identity), refusal);
    account.behave();
    EXPECT_EQ(ask(ask_identity), identity_reply);
    EXPECT_EQ(ask(ask_identity), refusal);

    const json::Value proof = json::Object{{"identity", json::to_value(steve)}, {"proof", "signed"}};
    EXPECT_EQ(ask(json::compact(challenge)), frame(json::compact(proof)));
    EXPECT_EQ(account.requests().back(),
              fmt::format(R"(POST /v1/game/prove {{"challenge_id":"{:h<43}","client_public_key":"{:_<59}",)"
                          R"("connection_id":"{:c<43}","nonce":"{:-<43}","permit":"{}","server_id":"tavrelholm",)"
                          R"("server_public_key":"{:s<59}"}})",
                          "", "", "", "", permit_token, ""));
}

TEST_F(ChannelTest, RefusesMalformedRequests) {
    open();
    const auto padded = [](std::size_t size) { return ask_identity + std::string(size - ask_identity.size(), ' '); };
    for (const std::string& request :
         {std::string(), padded(8193), ask_identity + "x", std::string(R"({"operation":"logout"})"),
          std::string(R"({"operation":"launch_identity","extra":1})"),
          std::string(R"({"operation":"launch_identity","operation":"launch_identity"})"),
          std::string(R"({"operation":"launch_identity","remote_port":65536})")})
        EXPECT_EQ(ask(request), refusal) << request;
    EXPECT_THAT(account.requests(), IsEmpty());

    EXPECT_EQ(until_closed(send(frame(padded(8192)) + '\0')), identity_reply + refusal) << "a wrong acknowledgement";
}

TEST_F(ChannelTest, ProvesOnlyForTheConfiguredServer) {
    Handler ready = handler_past_identity();
    const std::vector<json::Member> flaws{
        {"server_id", "another"},
        {"remote_host", "192.0.2.11"},
        {"remote_host", "[fe80::1]"},
        {"remote_host", "localhost"},
        {"remote_host", std::string("192.0.2.10\0x", 12)},
        {"remote_port", 25566},
        {"connection_id", std::string(44, 'c')},
        {"challenge_id", ""},
        {"nonce", std::string(43, '+')},
        {"server_public_key", std::string(43, 's')},
        {"client_public_key", std::string(58, 'c') + "="},
    };
    for (const auto& [key, value] : flaws)
        EXPECT_TRUE(failed(answer(ready, with(challenge, key, value)), ErrorKind::ConnectionAuth)) << key;
    EXPECT_EQ(account.requests().size(), 1);

    EXPECT_TRUE(succeeded(answer(ready, with(challenge, "remote_host", "fe80:0:0:0:0:0:0:1%en0"))));
}

TEST_F(ChannelTest, PassesOnNoProofThatIsNotThePlayers) {
    Handler ready = handler_past_identity();
    const json::Value identity = json::to_value(steve);
    account.answer(Kind::Prove, json::Object{{"identity", with(identity, "nickname", "Alex")}});
    EXPECT_TRUE(failed(answer(ready, challenge), ErrorKind::TavrelSession, "изменился"));
    account.answer(Kind::Prove, json::Array{identity});
    EXPECT_TRUE(failed(answer(ready, challenge), ErrorKind::ConnectionAuth, "Нет проверенного профиля."));
    account.answer(Kind::Permit, json::Object{{"private_test", false}, {"identity", identity}, {"permit", "short"}});
    EXPECT_TRUE(failed(answer(ready, challenge), ErrorKind::ConnectionAuth, "Некорректное разрешение"));
}

TEST_F(ChannelTest, CapsTheSizeOfAReply) {
    open();
    ASSERT_EQ(ask(ask_identity), identity_reply);
    const auto prove_with_reply_of = [&](std::size_t size) {
        const json::Value bare = json::Object{{"identity", json::to_value(steve)}, {"proof", ""}};
        account.answer(Kind::Prove, with(bare, "proof", std::string(size - json::compact(bare).size(), 'p')));
        return ask(json::compact(challenge));
    };
    EXPECT_EQ(prove_with_reply_of(16384).size(), 4 + 16384);
    EXPECT_EQ(prove_with_reply_of(16385), refusal);
}

TEST_F(ChannelTest, SaysNothingToAnyProcessButTheGame) {
    auto game = platform::Child::spawn({.program = "sleep", .arguments = {"600"}, .kill_on_destruction = true});
    open(must(process::ProcessIdentity::of(game.value().pid())));
    EXPECT_EQ(ask(ask_identity), "");

    auto earlier_owner_of_this_pid = this_process();
    earlier_owner_of_this_pid.started_seconds -= 1;
    open(earlier_owner_of_this_pid);
    EXPECT_EQ(ask(ask_identity), "");
    EXPECT_TRUE(failed(channel->bind_process(this_process()), ErrorKind::ConnectionAuth, "уже привязан"));
    EXPECT_THAT(account.requests(), IsEmpty());
}

TEST_F(ChannelTest, ServesTenRequestsAMinute) {
    open();
    for (int i = 0; i < 10; ++i)
        ask("{}");
    EXPECT_EQ(ask(ask_identity), refusal);

    RateLimit limit;
    const std::chrono::steady_clock::time_point start;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(limit.admit(start + i * 1s));
    EXPECT_FALSE(limit.admit(start + 60s));
    EXPECT_TRUE(limit.admit(start + 60s + 1ms));
    EXPECT_FALSE(limit.admit(start + 60s + 2ms));
}

TEST_F(ChannelTest, ClosesASlowConnectionWithoutAWord) {
    open(this_process(), 50ms);
    EXPECT_EQ(until_closed(send("")), "");
    account.never_answer(Kind::Identity);
    EXPECT_EQ(ask(ask_identity), "");
}

TEST_F(ChannelTest, IsPrivateAndGoesAtOnceEvenInMidRequest) {
    open();
    const fs::path socket = channel->socket_path();
    EXPECT_THAT(socket.string(), testing::MatchesRegex("/tmp/tl-auth-[0-9a-f]{16}/s"));
    EXPECT_EQ(fs::status(socket).permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(socket.parent_path()).permissions(), fs::perms(0700));

    account.never_answer(Kind::Identity);
    const auto connection = send(frame(ask_identity));
    ASSERT_TRUE(support::eventually([&] { return !account.requests().empty(); }));
    channel.reset();
    EXPECT_EQ(until_closed(connection), "");
    EXPECT_FALSE(fs::exists(socket.parent_path()));
}

TEST_F(ChannelTest, LeavesAloneAFolderThatTookThePlaceOfItsOwn) {
    open();
    const fs::path folder = channel->socket_path().parent_path();
    const fs::path moved = folder.string() + "-moved";
    fs::rename(folder, moved);
    fs::create_directory(folder);
    channel.reset();
    EXPECT_TRUE(fs::remove(folder));
    EXPECT_EQ(fs::remove_all(moved), 1) << "the socket is gone";
}

TEST(ServerAddress, NamesAndLiteralsResolve) {
    EXPECT_THAT(must(resolve("localhost:7", {})), testing::Contains(*SocketAddress::parse("127.0.0.1", 7)));
    EXPECT_THAT(must(resolve("[2001:db8::1]:7", {})), testing::ElementsAre(*SocketAddress::parse("2001:db8::1", 7)));

    const Cancel cancel;
    cancel.request(CancelMode::Shutdown);
    EXPECT_TRUE(failed(resolve("localhost:7", cancel), ErrorKind::Cancelled));
}

TEST(ServerAddress, ANameThatIsNotFoundIsANetworkErrorThatNamesIt) {
    // Such names are refused by the local resolver itself, so nothing leaves the machine.
    const auto unknown = resolve("play.tavrelholm.invalid:25565", {});
    EXPECT_TRUE(
        failed(unknown, ErrorKind::Network, "Не удалось найти адрес игрового сервера play.tavrelholm.invalid:25565: "));
    EXPECT_THAT(unknown.error().message, testing::EndsWith(".")) << unknown.error().message;
}

} // namespace
} // namespace game::ipc
