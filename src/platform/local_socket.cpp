#include "platform/local_socket.h"

#include "base/stop.h"
#include "base/try.h"

#include <array>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

std::unexpected<std::error_code> failure(std::errc error) {
    return std::unexpected(std::make_error_code(error));
}

bool should_retry() {
    return errno == EAGAIN || errno == EINTR;
}

} // namespace

base::IoResult<LocalSocket> LocalSocket::adopt(int descriptor) {
    if (descriptor < 0)
        return base::last_error();
    LocalSocket socket(descriptor);
    if (::fcntl(descriptor, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(descriptor, F_SETFL, O_NONBLOCK) != 0)
        return base::last_error();
    return socket;
}

base::IoResult<LocalSocket> LocalSocket::listen(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path)
        return failure(std::errc::filename_too_long);
    path.native().copy(address.sun_path, sizeof address.sun_path);

    LocalSocket listener = TRY(adopt(::socket(AF_UNIX, SOCK_STREAM, 0)));
    if (::bind(listener.socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.socket_.get(), SOMAXCONN) != 0)
        return base::last_error();
    return listener;
}

base::IoResult<LocalSocket> LocalSocket::accept(const base::StopToken& stop) const {
    while (true) {
        TRY(wait_until(POLLIN, stop));
        const int connection = ::accept(socket_.get(), nullptr, nullptr);
        if (connection >= 0 || !(should_retry() || errno == ECONNABORTED))
            return adopt(connection);
    }
}

base::IoResult<std::string> LocalSocket::receive(std::size_t size, const base::StopToken& stop) const {
    std::string bytes(size, '\0');
    for (std::size_t filled = 0; filled < size;) {
        TRY(wait_until(POLLIN, stop));
        const ssize_t count = ::recv(socket_.get(), bytes.data() + filled, size - filled, 0);
        if (count > 0)
            filled += static_cast<std::size_t>(count);
        else if (count == 0)
            return failure(std::errc::connection_reset);
        else if (!should_retry())
            return base::last_error();
    }
    return bytes;
}

base::IoResult<> LocalSocket::send(std::string_view bytes, const base::StopToken& stop) const {
    while (!bytes.empty()) {
        const ssize_t count = send_some(bytes);
        if (count >= 0)
            bytes.remove_prefix(static_cast<std::size_t>(count));
        else if (should_retry())
            TRY(wait_until(POLLOUT, stop));
        else
            return base::last_error();
    }
    return {};
}

base::IoResult<> LocalSocket::wait_until(short events, const base::StopToken& stop) const {
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends.data()) != 0)
        return base::last_error();
    const auto wake = adopt(ends[0]);
    const auto woken = adopt(ends[1]);
    if (!wake || !woken)
        return std::unexpected(wake ? woken.error() : wake.error());
    const base::StopCallback on_stop(stop, [&] { wake->send_some("!"); });

    std::array watched{pollfd{socket_.get(), events, 0}, pollfd{woken->socket_.get(), POLLIN, 0}};
    if (base::uninterrupted([&] { return ::poll(watched.data(), watched.size(), -1); }) < 0)
        return base::last_error();
    if (stop.stop_requested())
        return failure(std::errc::operation_canceled);
    return {};
}

} // namespace platform
