#pragma once

#include "sandbox/faults.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace sandbox {

/// The fault as a `Kind`; null when there is none or it is of another kind.
template <class Kind>
const Kind* as(const std::optional<Fault>& fault) {
    return fault ? std::get_if<Kind>(&*fault) : nullptr;
}

/// An answer that shares its body with the route.
struct Reply {
    int status = 200;
    Fields headers;
    /// The body is `content` from `offset` on, `length` bytes long.
    std::shared_ptr<const std::string> content;
    std::size_t offset = 0;
    std::size_t length = 0;

    std::string_view body() const { return std::string_view(*content).substr(offset, length); }
};

/// Decides what each request gets, and remembers the requests. `Sandbox` describes the calls they share.
class Router {
public:
    explicit Router(const std::filesystem::path& log_file);

    void route(std::string_view method, std::string_view address, Handler handler);
    void serve(std::string_view address, std::string body, std::string content_type);
    void remove(std::string_view address);
    void inject(std::string_view address, Fault fault, int times);
    void clear_faults();

    bool knows_host(const std::string& host) const;

    /// Logs the request and returns the fault that it has earned, if any.
    std::optional<Fault> admit(const Request& request);
    Reply answer(const Request& request, const std::optional<Fault>& fault) const;

    std::vector<Request> requests() const;
    std::vector<Request> requests(std::string_view address) const;
    void clear_requests();

private:
    struct Route {
        Handler handler;
        /// Fixed content, for a route without a handler.
        std::shared_ptr<const std::string> content;
        std::string content_type;
    };

    struct Injection {
        std::string pattern;
        Fault fault;
        int times;
    };

    void add(std::string_view method, std::string_view address, Route route);
    std::shared_ptr<const Route> find(const Request& request) const;
    Reply run_route(const Request& request, const std::optional<Fault>& fault) const;

    mutable std::mutex mutex_;
    /// By pattern (host and path), then by method.
    std::map<std::string, std::map<std::string, std::shared_ptr<const Route>>> routes_;
    std::vector<Injection> injections_;
    std::vector<Request> requests_;
    std::ofstream log_;
};

} // namespace sandbox
