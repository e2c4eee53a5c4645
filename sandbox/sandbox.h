#pragma once

#include "platform/child.h"
#include "sandbox/faults.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

namespace sandbox {

namespace fs = std::filesystem;

class Router;
class Server;

/// The outside world on loopback: a proxy that answers for the real host names with certificates of its own CA, and
/// forwards nothing. It starts in a few milliseconds, with no service:
///
///     sandbox::Sandbox box;
///     auto& news = box.add<sandbox::News>();
///     box.enter();
///
/// An `address` below is a full one such as "https://host/path". Its query is ignored, and a final "*" stands for any
/// rest of the path. Everything but `add` and the environment may be used from any thread. Failures throw.
class Sandbox {
public:
    static constexpr int always = std::numeric_limits<int>::max();

    /// Keeps its state in a temporary folder that goes with it, or else says on standard error why it stays. A test
    /// has `support::Sandbox`, which fails it then.
    Sandbox();
    /// Keeps its state in `state`, which is created if need be and left behind.
    explicit Sandbox(const fs::path& state);
    ~Sandbox();

    const fs::path& state() const { return state_; }
    fs::path home() const { return state_ / "home"; }
    fs::path ca_file() const { return state_ / "ca.pem"; }

    /// "http://127.0.0.1:PORT". Besides being the proxy it serves, in the clear, the routes of "http://127.0.0.1/…".
    std::string proxy_url() const;

    // Services

    /// Constructs `Service(*this, arguments...)`, which adds its routes, and keeps it until no request can reach it.
    template <class Service, class... Arguments>
    Service& add(Arguments&&... arguments) {
        auto service = std::make_shared<Service>(*this, std::forward<Arguments>(arguments)...);
        services_.push_back(service);
        return *service;
    }

    /// Adds or replaces a route. An exact address wins over a "*", and a longer "*" over a shorter one.
    void route(std::string_view method, std::string_view address, Handler handler);

    /// A GET route for fixed content, with Range support.
    void serve(std::string_view address, std::string body, std::string content_type = "application/octet-stream");

    /// Takes away every route of the address, which then answers 404.
    void remove(std::string_view address);

    // The environment

    /// Adds to what steers a program into the sandbox.
    void set_variable(const std::string& name, const std::string& value);

    /// This process's environment, changed so that a child lives in the sandbox.
    platform::Environment environment() const;

    /// Makes those changes to this process, for good. Call it before starting the code under test.
    void enter();

    // For tests

    /// Makes the next `times` requests for the address misbehave. Faults of one address take turns in the order given.
    void inject(std::string_view address, Fault fault, int times = always);

    /// Forgets the faults and lets stalled answers go on.
    void clear_faults();

    /// Lets the answers that are stalled now go on.
    void release();

    /// How many answers are stalled now.
    std::size_t stalled() const;

    /// The requests that have arrived, oldest first. One for a host without routes is seen as its refused CONNECT.
    std::vector<Request> requests() const;
    std::vector<Request> requests(std::string_view address) const;
    void clear_requests();

    /// How many connections have been accepted.
    std::size_t connections() const;

private:
    fs::path state_;
    bool temporary_ = false;
    bool entered_ = false;
    platform::Environment variables_;
    std::vector<std::shared_ptr<void>> services_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<Server> server_;
};

} // namespace sandbox
