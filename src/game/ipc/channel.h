#pragma once

#include "base/stop.h"
#include "game/ipc/handler.h"
#include "game/ipc/rate_limit.h"
#include "game/ipc/socket.h"
#include "game/process/identity.h"

#include <memory>
#include <thread>

/// The private channel through which the running game proves the player's session.
///
/// A connection carries one request and its reply, each a 4-byte big-endian length and that much JSON, and then the
/// game's acknowledgement, the byte 1. Whatever goes wrong, the game gets the same refusal and nobody is told why.
namespace game::ipc {

/// Serves one launch on a thread of its own. Destroying it abandons the request in hand and removes the socket.
class Channel {
public:
    /// Resolves the server's address and prepares the socket's folder. `account` must outlive the channel.
    static Result<std::unique_ptr<Channel>> open(auth::Account& account, const auth::Identity& player,
                                                 const auth::Config& server, const Cancel& cancel);

    /// A connection that lasts longer than `connection_limit` is closed without a word.
    Channel(Socket socket, Handler handler, std::chrono::milliseconds connection_limit = std::chrono::seconds(10));
    ~Channel() { stop_.request(CancelMode::Stop); }

    fs::path socket_path() const { return socket_.path(); }

    /// Creates the socket and starts to serve `game`, and no other process. It can be tried only once.
    Result<void> bind_process(const process::ProcessIdentity& game);

private:
    void listen(const platform::LocalSocket& listener, const process::ProcessIdentity& game);
    void serve(const platform::LocalSocket& connection);
    Result<void> serve_connection(const platform::LocalSocket& connection, const Cancel& cancel);

    Socket socket_;
    Handler handler_;
    std::chrono::milliseconds connection_limit_;
    RateLimit rate_limit_;
    bool bound_ = false;
    Cancel stop_;
    base::Thread listener_;
};

} // namespace game::ipc
