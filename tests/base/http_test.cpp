#include "base/http.h"

#include "base/stop.h"
#include "sandbox/sandbox.h"
#include "support/files.h"
#include "support/results.h"
#include "support/sandbox.h"
#include "support/wait.h"

#include <atomic>
#include <future>

#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

namespace {

constexpr std::string_view silent_host = "silent.invalid";
std::atomic<bool> looking_up = false;

} // namespace

/// Stands in front of the system's resolver and never answers for one name.
extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** result) {
    while (name && name == silent_host) {
        looking_up = true;
        pause();
    }
    return reinterpret_cast<decltype(&getaddrinfo)>(dlsym(RTLD_NEXT, "getaddrinfo"))(name, service, hints, result);
}

namespace base::http {
namespace {

using namespace std::chrono_literals;
using namespace support;
using Kind = Error::Kind;

constexpr auto address = "https://service.example/thing";

Request get(std::string_view url = address) {
    return {.url = Url::parse(url).value(), .timeout = 1h};
}

struct Http : testing::Test {
    Http() {
        box.enter();
        box.serve(address, "0123456789");
    }

    support::Sandbox box;
    Client client{{"Agent/1", 1h, {.file = box.ca_file()}}};
};

TEST_F(Http, CarriesARequestAndItsAnswer) {
    box.route("PUT", address, [](const sandbox::Request& request) {
        return sandbox::Response{307, "got " + request.body, {{"Location", "/elsewhere"}}};
    });
    Request request = get(std::string(address) + "?a=b%20c");
    request.method = "PUT";
    request.headers = {{"Content-Type", "text/plain"}};
    request.bearer = Secret("token");
    request.body = Secret("body");

    const Response response = must(client.send(request, 100, {}));
    EXPECT_EQ(response.status, 307);
    EXPECT_EQ(response.redirect(), "/elsewhere");
    EXPECT_EQ(response.body.view(), "got body");

    request.bearer = Secret("token\r\nInjected: 1");
    EXPECT_TRUE(failed(client.send(request, 100, {}), Kind::Transport));

    const auto seen = box.requests();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].query.at("a"), "b c");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer token");
    EXPECT_EQ(seen[0].header("Content-Type"), "text/plain");
    EXPECT_EQ(seen[0].header("User-Agent"), "Agent/1");
}

TEST_F(Http, RefusesACertificateOfAnotherAuthority) {
    const support::Sandbox other;
    for (const TrustStore& store : {TrustStore{.file = other.ca_file()}, TrustStore{.pem = read_file(other.ca_file())}})
        EXPECT_TRUE(failed(Client({"Agent/1", 1h, store}).send(get(), 100, {}), Kind::Transport, "certificate"));
    EXPECT_TRUE(box.requests().empty());
}

TEST_F(Http, TrustsCertificatesHandedOverInMemory) {
    const Client given({"Agent/1", 1h, {.pem = read_file(box.ca_file())}});
    EXPECT_EQ(must(given.send(get(), 100, {})).body.view(), "0123456789");
}

TEST_F(Http, KeepsPlainRequestsAwayFromAProxy) {
    setenv("http_proxy", "http://127.0.0.1:1", 1);
    box.serve("http://127.0.0.1/plain", "direct");
    EXPECT_EQ(must(client.send(get(box.proxy_url() + "/plain"), 100, {})).body.view(), "direct");
}

TEST_F(Http, ReportsACutBodyAndATimeOut) {
    box.inject(address, sandbox::fault::Drop{4}, 1);
    EXPECT_TRUE(failed(client.send(get(), 100, {}), Kind::Transport));

    box.inject(address, sandbox::fault::Stall{4});
    Request request = get();
    request.timeout = 100ms;
    EXPECT_TRUE(failed(client.send(request, 100, {}), Kind::Transport));
}

TEST_F(Http, APendingNameLookUpDoesNotHoldUpCancellation) {
    base::StopSource stop;
    auto result = std::async(std::launch::async, [&] {
        return Client({"Agent/1", 1h}).send(get("http://" + std::string(silent_host)), 100, stop.get_token());
    });
    EXPECT_TRUE(eventually([] { return looking_up.load(); }));
    stop.request_stop();
    EXPECT_TRUE(failed(result.get(), Kind::Cancelled));
}

} // namespace
} // namespace base::http
