#include "auth/http.h"

#include "sandbox/sandbox.h"
#include "support/results.h"
#include "support/sandbox.h"

namespace auth::http {
namespace {

using support::message_of;
using support::must;

TEST(AccountAddress, MustBeHttpsOrLoopbackWithNothingButTheApiPath) {
    for (const auto* base : {"https://a.example", "https://a.example/api/", "http://127.0.0.1:9/", "http://[::1]"})
        EXPECT_TRUE(Client::create(base)) << base;
    for (const auto* base : {"https://a.example/api", "http://127.0.0.1/api/", "http://localhost/", "http://a.example/",
                             "https://a.example/?", "https://a.example/#", "https://u@a.example/", "ftp://a.example/"})
        EXPECT_THAT(message_of(Client::create(base)), testing::StartsWith("Для сервера нужен HTTPS.")) << base;
    EXPECT_EQ(message_of(Client::create("")), "Некорректный адрес сервера.");
}

class AccountClient : public testing::Test {
protected:
    AccountClient() { box.enter(); }

    Result<json::Value> answered(sandbox::Response response) {
        box.route("GET", address, [response](const sandbox::Request&) { return response; });
        return client.call("GET", "/v1/thing", {}, std::nullopt);
    }

    static constexpr auto address = "https://accounts.example/api/v1/thing";
    support::Sandbox box;
    Client client = must(Client::create("https://ACCOUNTS.example:443/api/"));
};

TEST_F(AccountClient, SendsSortedJsonWithTheBearerAndRefusesATokenThatCouldBreakTheHeader) {
    box.route("POST", address, [](const sandbox::Request&) { return sandbox::Response{201, "[1]"}; });
    EXPECT_EQ(message_of(client.post("/v1/thing", {}, "a\r\nX: y")), "Некорректный токен сессии.");
    EXPECT_EQ(must(client.post("/v1/thing", {{"b", "\""}, {"a", "я"}}, "to-ken_1")), json::Value(json::Array{1}));

    const auto requests = box.requests(address);
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].body, R"({"a":"я","b":"\""})");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer to-ken_1");
    EXPECT_EQ(requests[0].header("user-agent"), "TavrelLauncher/0.2");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
}

TEST_F(AccountClient, TurnsEveryBadAnswerIntoAnError) {
    const auto unreadable = Error::local("Некорректный ответ сервера.");
    const std::string unexplained = "Ошибка сервера. Повторите позже.";
    std::string long_message;
    for (int i = 0; i < 400; ++i)
        long_message += "я";

    const std::pair<sandbox::Response, Error> cases[] = {
        {{502, "<html>"}, unreadable},
        {{204, ""}, unreadable},
        {{401, "no"}, unreadable},
        {{401, "{}"}, {"server_error", unexplained, true}},
        {{400, R"({"error":"rate_limited","message":7})"}, {"rate_limited", unexplained}},
        {{400, R"({"message":")" + long_message + "\"}"}, {"server_error", long_message.substr(0, 600)}},
        {{302, "{}", {{"Location", "https://accounts.example/elsewhere"}}}, {"server_error", unexplained}},
        {{200, "1" + std::string(131'072, ' ')}, Error::local("Слишком большой ответ сервера.")},
    };
    for (const auto& [response, error] : cases)
        EXPECT_EQ(answered(response), std::unexpected(error)) << response.status << " " << response.body.substr(0, 40);
    EXPECT_TRUE(box.requests("https://accounts.example/elsewhere").empty());

    EXPECT_TRUE(answered({200, "1" + std::string(131'071, ' ')}));
    box.inject(address, sandbox::fault::Drop{1});
    EXPECT_EQ(answered({200, "123"}), std::unexpected(Error::network()));
}

} // namespace
} // namespace auth::http
