#pragma once

#include "auth/error.h"
#include "base/secret_codec.h"
#include "base/stop.h"
#include "platform/keychain.h"

#include <optional>
#include <string>

namespace auth {

/// All that outlives the process of a session: enough to renew it, or to finish signing out of it.
struct Saved {
    /// The base address of the service that issued the session.
    std::string server;
    base::Secret refresh;
    /// Sent with the next renewal, so that the service can tell a repeat after a lost reply from a stolen token.
    std::string rotation_id;
    /// The player has signed out, but the service has not confirmed it yet.
    bool pending_logout = false;

    static constexpr json::Record json_record{"Saved"};
    static void json_fields(auto& self, auto& field) {
        field("server", self.server);
        field("refresh", self.refresh);
        field("rotation_id", self.rotation_id);
        field("pending_logout", self.pending_logout);
    }
};

/// The Keychain item of one account service.
class SavedStore {
public:
    explicit SavedStore(std::string server, base::StopToken stop = {});

    const std::string& server() const { return item_.account; }

    /// Nothing when no session is stored.
    Result<std::optional<Saved>> read() const;
    Result<> write(const Saved& saved) const;
    /// Stores a new refresh token under a fresh rotation id.
    Result<> rotate(const base::Secret& refresh) const;
    Result<> remove() const;

private:
    platform::keychain::Item item_;
    base::StopToken stop_;
};

} // namespace auth
