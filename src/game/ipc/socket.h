#pragma once

#include "game/error.h"
#include "platform/local_socket.h"

namespace game::ipc {

/// The place of one launch's socket: a fresh folder that only this user may enter. Both go with this object.
class Socket {
public:
    static Result<Socket> prepare();

    Socket(Socket&&) = default;
    ~Socket();

    /// Nothing is there before `listen`.
    fs::path path() const;

    Result<platform::LocalSocket> listen() const;

private:
    Socket(fs::path folder, base::Descriptor descriptor)
        : folder_(std::move(folder)), descriptor_(std::move(descriptor)) {}

    bool folder_is_ours() const;

    fs::path folder_;
    base::Descriptor descriptor_;
};

} // namespace game::ipc
