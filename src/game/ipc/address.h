#pragma once

#include "game/cancel.h"

#include <optional>
#include <vector>

namespace game::ipc {

struct SocketAddress {
    /// The 4 bytes of an IPv4 address or the 16 of an IPv6 one.
    std::string ip;
    std::uint16_t port = 0;

    /// `host` is an address literal without brackets; a zone after "%" is ignored.
    static std::optional<SocketAddress> parse(std::string_view host, std::uint16_t port);

    bool operator==(const SocketAddress&) const = default;
};

/// Every address of "host:port"; at least one. A name that the resolver cannot find is a `Network` error that names
/// `address`. A look-up that is cancelled or takes too long is left behind.
Result<std::vector<SocketAddress>> resolve(std::string_view address, const Cancel& cancel);

} // namespace game::ipc
