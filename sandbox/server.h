#pragma once

#include "base/descriptor.h"
#include "base/stop.h"
#include "sandbox/authority.h"

#include <atomic>
#include <list>
#include <thread>

namespace sandbox {

class Router;

/// The answers that a `fault::Stall` holds back.
struct Stalls {
    std::atomic<std::size_t> waiting = 0;
    /// Each change lets go of those that are waiting.
    std::atomic<std::size_t> releases = 0;
};

/// Listens on a free loopback port and gives each connection a thread. After a CONNECT for port 443 of a host that
/// the router knows, it speaks TLS as that host; any other request is served as plain HTTP.
class Server {
public:
    explicit Server(Router& router);
    ~Server();

    int port() const { return port_; }
    std::string ca_pem() const { return authority_.certificate_pem(); }
    Stalls& stalls() { return stalls_; }
    std::size_t connections() const { return accepted_; }

private:
    struct Peer {
        base::Descriptor socket;
        std::atomic<bool> finished = false;
        base::Thread thread;
    };

    void accept_peers();

    Router& router_;
    Authority authority_;
    Stalls stalls_;
    base::Descriptor listener_;
    int port_ = 0;
    std::atomic<std::size_t> accepted_ = 0;
    std::list<Peer> peers_;
    std::thread acceptor_;
};

} // namespace sandbox
