#include "platform/local_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

std::optional<LocalSocket::Peer> LocalSocket::peer() const {
    Peer peer{};
    gid_t group = 0;
    socklen_t size = sizeof peer.pid;
    if (::getpeereid(socket_.get(), &peer.user, &group) != 0 ||
        ::getsockopt(socket_.get(), SOL_LOCAL, LOCAL_PEEREPID, &peer.pid, &size) != 0 || size != sizeof peer.pid)
        return std::nullopt;
    return peer;
}

ssize_t LocalSocket::send_some(std::string_view bytes) const {
    const int on = 1;
    if (::setsockopt(socket_.get(), SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on) != 0)
        return -1;
    return ::send(socket_.get(), bytes.data(), bytes.size(), 0);
}

} // namespace platform
