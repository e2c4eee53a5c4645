// What the game's process writes to the channel: a frame with a request, then anything else.

#include "base/descriptor.h"
#include "game/ipc/address.h"
#include "game/ipc/frame.h"
#include "support/files.h"

#include <cstdlib>

#include <sys/socket.h>
#include <sys/un.h>

namespace fs = std::filesystem;

namespace {

using platform::LocalSocket;

/// The game's end of one connection, which writes `bytes` and closes its side.
base::Descriptor connect_and_send(const fs::path& path, std::string_view bytes) {
    base::Descriptor connection(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::send(connection.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()) ||
        ::shutdown(connection.get(), SHUT_WR) != 0)
        std::abort();
    return connection;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const support::TempDir folder;
    static const LocalSocket listener = LocalSocket::listen(folder / "socket").value();

    const game::Cancel cancel;
    const base::Descriptor game = connect_and_send(folder / "socket", {reinterpret_cast<const char*>(data), size});
    const LocalSocket connection = listener.accept(cancel.token()).value();
    const auto request = game::ipc::read_request(connection, cancel);
    if (!request)
        return 0;
    (void)game::ipc::valid_challenge(*request);
    (void)game::ipc::SocketAddress::parse(request->remote_host, request->remote_port);
    (void)game::ipc::write_frame(connection, request->operation, cancel);
    return 0;
}
