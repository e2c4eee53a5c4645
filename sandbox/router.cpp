#include "sandbox/router.h"

#include "base/text.h"
#include "base/url.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace sandbox {
namespace {

/// The host and the decoded path.
std::string pattern_of(std::string_view address) {
    const auto url = base::Url::parse(address);
    if (!url)
        throw std::invalid_argument(fmt::format("not an address: {}", address));
    return url->host() + base::percent_decode(url->path());
}

bool matches(std::string_view pattern, const Request& request) {
    const std::string place = request.host + request.path;
    return pattern.ends_with('*') ? place.starts_with(pattern.substr(0, pattern.size() - 1)) : place == pattern;
}

Reply reply_of(Response response) {
    const std::size_t length = response.body.size();
    return {.status = response.status,
            .headers = std::move(response.headers),
            .content = std::make_shared<const std::string>(std::move(response.body)),
            .length = length};
}

/// Narrows a whole body to "bytes=FIRST-" or "bytes=FIRST-LAST"; any other request gets all of it.
void apply_range(Reply& reply, std::string_view range, bool from_the_start) {
    constexpr std::string_view unit = "bytes=";
    if (!range.starts_with(unit))
        return;
    const auto ends = base::text::split(range.substr(unit.size()), '-');
    const auto asked = base::text::parse_number<std::size_t>(ends.front());
    if (ends.size() != 2 || !asked)
        return;

    const std::size_t total = reply.length;
    const std::size_t first = from_the_start ? 0 : *asked;
    const std::size_t last = std::min(base::text::parse_number<std::size_t>(ends.back()).value_or(total), total - 1);
    if (first >= total || last < first) {
        reply = reply_of({.status = 416, .headers = {{"Content-Range", fmt::format("bytes */{}", total)}}});
        return;
    }
    reply.status = 206;
    reply.headers["Content-Range"] = fmt::format("bytes {}-{}/{}", first, last, total);
    reply.offset = first;
    reply.length = last - first + 1;
}

void corrupt(Reply& reply) {
    if (reply.length == 0)
        return;
    std::string changed = *reply.content;
    changed[reply.offset + reply.length / 2] ^= 1;
    reply.content = std::make_shared<const std::string>(std::move(changed));
}

} // namespace

Router::Router(const std::filesystem::path& log_file) : log_(log_file, std::ios::app) {}

void Router::add(std::string_view method, std::string_view address, Route route) {
    const std::string pattern = pattern_of(address);
    const std::scoped_lock lock(mutex_);
    routes_[pattern][std::string(method)] = std::make_shared<const Route>(std::move(route));
}

void Router::route(std::string_view method, std::string_view address, Handler handler) {
    add(method, address, {.handler = std::move(handler)});
}

void Router::serve(std::string_view address, std::string body, std::string content_type) {
    add("GET", address,
        {.content = std::make_shared<const std::string>(std::move(body)), .content_type = std::move(content_type)});
}

void Router::remove(std::string_view address) {
    const std::scoped_lock lock(mutex_);
    // The pattern stays, so that its host is still known.
    routes_[pattern_of(address)].clear();
}

void Router::inject(std::string_view address, Fault fault, int times) {
    const std::scoped_lock lock(mutex_);
    routes_.try_emplace(pattern_of(address));
    injections_.push_back({pattern_of(address), std::move(fault), times});
}

void Router::clear_faults() {
    const std::scoped_lock lock(mutex_);
    injections_.clear();
}

bool Router::knows_host(const std::string& host) const {
    const std::scoped_lock lock(mutex_);
    const auto first = routes_.lower_bound(host + '/');
    return first != routes_.end() && first->first.starts_with(host + '/');
}

std::optional<Fault> Router::admit(const Request& request) {
    const std::scoped_lock lock(mutex_);
    requests_.push_back(request);
    log_ << request.method << ' ' << request.host << ' ' << request.path << '\n' << std::flush;
    for (auto& injection : injections_) {
        if (injection.times > 0 && matches(injection.pattern, request)) {
            --injection.times;
            return injection.fault;
        }
    }
    return std::nullopt;
}

std::shared_ptr<const Router::Route> Router::find(const Request& request) const {
    const std::scoped_lock lock(mutex_);
    const auto at = [&](const std::string& pattern) -> std::shared_ptr<const Route> {
        const auto methods = routes_.find(pattern);
        if (methods == routes_.end() || !methods->second.contains(request.method))
            return nullptr;
        return methods->second.at(request.method);
    };
    std::string place = request.host + request.path;
    auto route = at(place);
    for (; !route && !place.empty(); place.pop_back())
        route = at(place + '*');
    return route;
}

Reply Router::run_route(const Request& request, const std::optional<Fault>& fault) const {
    if (const auto* status = as<fault::Status>(fault))
        return reply_of({status->status, status->body, status->headers});
    if (const auto* redirect = as<fault::Redirect>(fault))
        return reply_of({.status = redirect->status, .headers = {{"Location", redirect->location}}});

    const auto route = find(request);
    if (!route)
        return reply_of({.status = 404});
    if (route->handler)
        return reply_of(route->handler(request));

    Reply reply{.headers = {{"Content-Type", route->content_type}},
                .content = route->content,
                .length = route->content->size()};
    if (!as<fault::IgnoreRange>(fault))
        apply_range(reply, request.header("Range"), as<fault::WrongRange>(fault) != nullptr);
    return reply;
}

Reply Router::answer(const Request& request, const std::optional<Fault>& fault) const {
    try {
        Reply reply = run_route(request, fault);
        if (as<fault::WrongBytes>(fault))
            corrupt(reply);
        return reply;
    } catch (const std::exception& error) {
        return reply_of({.status = 500, .body = error.what()});
    }
}

std::vector<Request> Router::requests() const {
    const std::scoped_lock lock(mutex_);
    return requests_;
}

std::vector<Request> Router::requests(std::string_view address) const {
    const std::string pattern = pattern_of(address);
    auto found = requests();
    std::erase_if(found, [&](const Request& request) { return !matches(pattern, request); });
    return found;
}

void Router::clear_requests() {
    const std::scoped_lock lock(mutex_);
    requests_.clear();
}

} // namespace sandbox
