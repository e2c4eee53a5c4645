#include "sandbox/sandbox.h"

#include "base/random.h"
#include "platform/tree.h"
#include "sandbox/router.h"
#include "sandbox/server.h"

#include <array>
#include <cstdlib>
#include <iostream>

namespace sandbox {
namespace {

/// Each of these could lead a program past the proxy, or to the user's own files.
constexpr std::array ways_out{"no_proxy",       "NO_PROXY",        "all_proxy",     "ALL_PROXY",      "SSL_CERT_DIR",
                              "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "CURL_CA_BUNDLE"};

} // namespace

Sandbox::Sandbox() : Sandbox(fs::temp_directory_path() / ("tavrel-sandbox-" + base::random_hex(8).value())) {
    temporary_ = true;
}

Sandbox::Sandbox(const fs::path& state) {
    fs::create_directories(state / "home");
    state_ = fs::canonical(state);
    router_ = std::make_unique<Router>(state_ / "requests.log");
    server_ = std::make_unique<Server>(*router_);
    if (!(std::ofstream(ca_file()) << server_->ca_pem() << std::flush))
        throw std::runtime_error("cannot write " + ca_file().string());

    variables_ = {
        {"HOME", home()}, {"SSL_CERT_FILE", ca_file()}, {"https_proxy", proxy_url()}, {"HTTPS_PROXY", proxy_url()}};
    // X11 would look for its key in the new home.
    if (const char* old_home = std::getenv("HOME"); old_home && !std::getenv("XAUTHORITY"))
        variables_["XAUTHORITY"] = fs::path(old_home) / ".Xauthority";
}

Sandbox::~Sandbox() {
    server_.reset();
    while (!services_.empty())
        services_.pop_back();
    if (!temporary_)
        return;
    if (const auto removed = platform::remove_tree(state_); !removed)
        std::cerr << "sandbox: cannot remove " << state_.string() << ": " << removed.error().describe() << '\n';
}

std::string Sandbox::proxy_url() const {
    return "http://127.0.0.1:" + std::to_string(server_->port());
}

void Sandbox::route(std::string_view method, std::string_view address, Handler handler) {
    router_->route(method, address, std::move(handler));
}

void Sandbox::serve(std::string_view address, std::string body, std::string content_type) {
    router_->serve(address, std::move(body), std::move(content_type));
}

void Sandbox::remove(std::string_view address) {
    router_->remove(address);
}

void Sandbox::set_variable(const std::string& name, const std::string& value) {
    variables_[name] = value;
    if (entered_)
        ::setenv(name.c_str(), value.c_str(), 1);
}

platform::Environment Sandbox::environment() const {
    auto result = platform::current_environment();
    for (const char* name : ways_out)
        result.erase(name);
    for (const auto& [name, value] : variables_)
        result[name] = value;
    return result;
}

void Sandbox::enter() {
    entered_ = true;
    for (const char* name : ways_out)
        ::unsetenv(name);
    for (const auto& [name, value] : variables_)
        ::setenv(name.c_str(), value.c_str(), 1);
}

void Sandbox::inject(std::string_view address, Fault fault, int times) {
    router_->inject(address, std::move(fault), times);
}

void Sandbox::clear_faults() {
    router_->clear_faults();
    release();
}

void Sandbox::release() {
    ++server_->stalls().releases;
}

std::size_t Sandbox::stalled() const {
    return server_->stalls().waiting;
}

std::vector<Request> Sandbox::requests() const {
    return router_->requests();
}

std::vector<Request> Sandbox::requests(std::string_view address) const {
    return router_->requests(address);
}

void Sandbox::clear_requests() {
    router_->clear_requests();
}

std::size_t Sandbox::connections() const {
    return server_->connections();
}

} // namespace sandbox
