#include "platform/local_socket.h"

#include <sys/socket.h>

namespace platform {

std::optional<LocalSocket::Peer> LocalSocket::peer() const {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket_.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return Peer{credentials.uid, credentials.pid};
}

ssize_t LocalSocket::send_some(std::string_view bytes) const {
    return ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

} // namespace platform
