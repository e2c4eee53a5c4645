#include "game/ipc/address.h"

#include "base/condition.h"
#include "game/auth/config.h"
#include "game/ipc/challenge.h"
#include "platform/file_names.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace game::ipc {

namespace {

using Addresses = std::vector<SocketAddress>;

constexpr std::chrono::seconds look_up_limit{4};

std::string bytes_of(const auto& ip) {
    return {reinterpret_cast<const char*>(&ip), sizeof ip};
}

/// The resolver's own words for `error`, which may be empty.
std::string resolver_detail(int error) {
    if (error == EAI_SYSTEM)
        return platform::error_text(errno);
    const char* detail = ::gai_strerror(error);
    return detail ? detail : "";
}

/// `address` is the text as configured, which is what the player can recognise.
Result<Addresses> look_up(const std::string& address, auth::ServerAddress server) {
    if (server.host.starts_with('['))
        server.host = server.host.substr(1, server.host.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int error = ::getaddrinfo(server.host.c_str(), nullptr, &hints, &found)) {
        const std::string detail = resolver_detail(error);
        if (detail.empty())
            return fail(ErrorKind::Network, "Не удалось найти адрес игрового сервера {}.", address);
        return fail(ErrorKind::Network, "Не удалось найти адрес игрового сервера {}: {}.", address, detail);
    }

    Addresses addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET)
            addresses.push_back({bytes_of(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr), server.port});
        else if (entry->ai_family == AF_INET6)
            addresses.push_back({bytes_of(reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr), server.port});
    }
    ::freeaddrinfo(found);
    if (addresses.empty())
        return denied("Адрес игрового сервера не найден.");
    return addresses;
}

/// Shared with the thread of a look-up, which cannot be interrupted and may outlive whoever asked.
struct LookUp {
    std::mutex mutex;
    base::ConditionVariable finished;
    std::optional<Result<Addresses>> result;
};

} // namespace

std::optional<SocketAddress> SocketAddress::parse(std::string_view host, std::uint16_t port) {
    const std::string literal(host.substr(0, host.find('%')));
    if (literal.contains('\0'))
        return std::nullopt;
    if (in_addr ip{}; ::inet_pton(AF_INET, literal.c_str(), &ip) == 1)
        return SocketAddress{bytes_of(ip), port};
    if (in6_addr ip{}; ::inet_pton(AF_INET6, literal.c_str(), &ip) == 1)
        return SocketAddress{bytes_of(ip), port};
    return std::nullopt;
}

Result<Addresses> resolve(std::string_view address, const Cancel& cancel) {
    const auto server = auth::server_address(address);
    if (!server)
        return denied("Адрес игрового сервера не найден.");

    const auto shared = std::make_shared<LookUp>();
    std::thread([shared, address = std::string(address), server = *server] {
        auto result = look_up(address, server);
        const std::scoped_lock lock(shared->mutex);
        shared->result = std::move(result);
        shared->finished.notify_one();
    }).detach();

    std::unique_lock lock(shared->mutex);
    shared->finished.wait_for(lock, cancel.token(), look_up_limit, [&] { return shared->result.has_value(); });
    TRY(cancel.check());
    if (!shared->result)
        return denied("Не удалось определить адрес игрового сервера.");
    return *shared->result;
}

} // namespace game::ipc
