#include "sandbox/connection.h"

#include "base/text.h"
#include "sandbox/router.h"
#include "sandbox/server.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <poll.h>

namespace sandbox {
namespace {

/// A socket as httplib wants it, in the clear until `start_tls`.
class Channel : public httplib::Stream {
public:
    explicit Channel(int socket) : socket_(socket) {}

    bool starts_with(std::string_view text) const {
        std::string start(text.size(), '\0');
        ::recv(socket_, start.data(), start.size(), MSG_PEEK | MSG_WAITALL);
        return start == text;
    }

    /// Reads up to the empty line that ends a request's head, and not a byte more.
    std::string read_head() {
        std::string head;
        for (char c = 0; !head.ends_with("\r\n\r\n") && read(&c, 1) == 1;)
            head += c;
        return head;
    }

    bool start_tls(SSL_CTX* context) {
        tls_.reset(SSL_new(context));
        return tls_ && SSL_set_fd(tls_.get(), socket_) == 1 && SSL_accept(tls_.get()) == 1;
    }

    bool hangs_up_within(int milliseconds) const {
        pollfd watched{socket_, POLLRDHUP, 0};
        return ::poll(&watched, 1, milliseconds) != 0;
    }

    void cut() const { ::shutdown(socket_, SHUT_RDWR); }

    ssize_t read(char* data, std::size_t size) override {
        return tls_ ? SSL_read(tls_.get(), data, static_cast<int>(size)) : ::recv(socket_, data, size, 0);
    }

    using httplib::Stream::write;
    ssize_t write(const char* data, std::size_t size) override {
        const ssize_t sent =
            tls_ ? SSL_write(tls_.get(), data, static_cast<int>(size)) : ::send(socket_, data, size, 0);
        return sent > 0 ? sent : -1;
    }

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    void get_remote_ip_and_port(std::string&, int&) const override {}
    void get_local_ip_and_port(std::string&, int&) const override {}
    socket_t socket() const override { return socket_; }

private:
    int socket_;
    std::unique_ptr<SSL, void (*)(SSL*)> tls_{nullptr, SSL_free};
};

/// httplib reads the requests and frames the answers; the socket stays ours, so that faults can act on it.
class Connection : private httplib::Server {
public:
    Connection(int socket, Router& router, Stalls& stalls) : channel_(socket), router_(router), stalls_(stalls) {
        // httplib sends no body while it believes that it is not listening.
        svr_sock_ = socket;
        const Handler handler = [this](const httplib::Request& request, httplib::Response& response) {
            respond(translate(request), response);
        };
        Get(".*", handler).Post(".*", handler).Put(".*", handler).Delete(".*", handler);
    }

    void serve(Authority& authority) {
        if (channel_.starts_with(connect) && !open_tunnel(authority))
            return;
        // Ranges are the router's business, which may have been told to get them wrong.
        const auto hide_ranges = [](httplib::Request& request) { request.ranges.clear(); };
        for (bool closed = false; !closed && !cut_;)
            if (!process_request(channel_, false, closed, hide_ranges))
                return;
    }

private:
    static constexpr std::string_view connect = "CONNECT ";

    bool open_tunnel(Authority& authority) {
        const std::string head = channel_.read_head();
        const auto target = base::text::split(base::text::split(head, ' ').at(1), ':');
        host_ = target.front();
        if (target.back() != "443" || !router_.knows_host(host_)) {
            router_.admit({.method = "CONNECT", .host = host_});
            channel_.write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
            return false;
        }
        channel_.write("HTTP/1.1 200 OK\r\n\r\n");
        return channel_.start_tls(authority.context_for(host_));
    }

    Request translate(const httplib::Request& request) const {
        Request result{.method = request.method,
                       .host = host_,
                       .path = request.path,
                       .query = {request.params.begin(), request.params.end()},
                       .body = request.body};
        for (const auto& [name, value] : request.headers)
            result.headers.emplace(base::text::ascii_lower(name), value);
        return result;
    }

    void respond(const Request& request, httplib::Response& response) {
        releases_seen_ = stalls_.releases;
        const auto fault = router_.admit(request);
        if (const auto* stall = as<fault::Stall>(fault); stall && !stall->after_bytes && !wait_for_release())
            return;
        const Reply reply = router_.answer(request, fault);
        if (const auto* drop = as<fault::Drop>(fault); drop && !drop->after_bytes)
            return cut();

        response.status = reply.status;
        const auto provider = [this, reply, fault](std::size_t, httplib::DataSink& sink) {
            return send_body(reply.body(), fault, sink);
        };
        const std::string type = "application/octet-stream";
        if (as<fault::NoLength>(fault))
            response.set_chunked_content_provider(type, provider);
        else if (reply.length > 0)
            response.set_content_provider(reply.length, type, [provider](std::size_t offset, std::size_t, auto& sink) {
                return provider(offset, sink);
            });
        for (const auto& [name, value] : reply.headers) {
            response.headers.erase(name);
            response.set_header(name, value);
        }
    }

    bool send_body(std::string_view body, const std::optional<Fault>& fault, httplib::DataSink& sink) {
        const auto send = [&](std::size_t count) {
            const auto piece = body.substr(0, count);
            body.remove_prefix(piece.size());
            return piece.empty() || sink.write(piece.data(), piece.size());
        };
        if (const auto* drop = as<fault::Drop>(fault)) {
            send(*drop->after_bytes);
            cut();
            return false;
        }
        if (const auto* stall = as<fault::Stall>(fault); stall && stall->after_bytes)
            if (!send(*stall->after_bytes) || !wait_for_release())
                return false;
        if (!send(body.size()))
            return false;
        if (as<fault::NoLength>(fault))
            sink.done();
        return true;
    }

    /// False when the connection ended first.
    bool wait_for_release() {
        ++stalls_.waiting;
        while (!cut_ && stalls_.releases == releases_seen_)
            if (channel_.hangs_up_within(5))
                cut();
        --stalls_.waiting;
        return !cut_;
    }

    void cut() {
        channel_.cut();
        cut_ = true;
    }

    Channel channel_;
    Router& router_;
    Stalls& stalls_;
    std::string host_ = "127.0.0.1";
    std::size_t releases_seen_ = 0;
    bool cut_ = false;
};

} // namespace

void serve_connection(int socket, Router& router, Authority& authority, Stalls& stalls) {
    Connection(socket, router, stalls).serve(authority);
}

} // namespace sandbox
