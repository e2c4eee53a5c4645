#include "sandbox/server.h"

#include "base/stop.h"
#include "sandbox/connection.h"

#include <csignal>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace sandbox {

Server::Server(Router& router) : router_(router), listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    if (::bind(listener_.get(), generic, size) != 0 || ::listen(listener_.get(), SOMAXCONN) != 0 ||
        ::getsockname(listener_.get(), generic, &size) != 0)
        throw std::system_error(base::last_error().error(), "cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_peers(); });
}

Server::~Server() {
    ::shutdown(listener_.get(), SHUT_RDWR);
    acceptor_.join();
    for (const auto& peer : peers_)
        ::shutdown(peer.socket.get(), SHUT_RDWR);
    peers_.clear();
}

void Server::accept_peers() {
    // The threads of the connections inherit this, so a client that hangs up raises no SIGPIPE. A fault's signal
    // stays open, or the system would end the program with it before its handler could say where it came from.
    sigset_t signals;
    sigfillset(&signals);
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigdelset(&signals, fault);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    while (true) {
        base::Descriptor socket(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!socket && errno == EINVAL)
            return;
        peers_.remove_if([](const Peer& peer) { return peer.finished.load(); });
        if (!socket)
            continue;
        const int on = 1;
        ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ++accepted_;

        Peer& peer = peers_.emplace_back();
        peer.socket = std::move(socket);
        peer.thread = base::Thread([this, &peer] {
            serve_connection(peer.socket.get(), router_, authority_, stalls_);
            ::shutdown(peer.socket.get(), SHUT_RDWR);
            peer.finished = true;
        });
    }
}

} // namespace sandbox
