#pragma once

#include "base/descriptor.h"
#include "base/stop.h"

#include <optional>
#include <string>

#include <sys/types.h>

namespace platform {

/// A Unix-domain stream socket. Once `stop` is requested its waits fail with `std::errc::operation_canceled`.
class LocalSocket {
public:
    struct Peer {
        uid_t user;
        pid_t pid;
    };

    /// Creates the socket file, which is the caller's to remove.
    static base::IoResult<LocalSocket> listen(const std::filesystem::path& path);

    base::IoResult<LocalSocket> accept(const base::StopToken& stop) const;

    /// The process at the other end, on the kernel's word.
    std::optional<Peer> peer() const;

    /// Exactly `size` bytes; a stream that ends sooner is an error.
    base::IoResult<std::string> receive(std::size_t size, const base::StopToken& stop) const;

    /// A peer that has gone is an error, never a signal.
    base::IoResult<> send(std::string_view bytes, const base::StopToken& stop) const;

private:
    explicit LocalSocket(int descriptor) : socket_(descriptor) {}

    /// Takes over the result of a call that makes a socket.
    static base::IoResult<LocalSocket> adopt(int descriptor);
    base::IoResult<> wait_until(short events, const base::StopToken& stop) const;
    ssize_t send_some(std::string_view bytes) const;

    base::Descriptor socket_;
};

} // namespace platform
