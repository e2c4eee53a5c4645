#pragma once

#include "sandbox/services/accounts.h"

namespace sandbox {

/// The routes of the account service that let a signed-in player onto the game server.
class GameAuthService {
public:
    GameAuthService(Sandbox& box, AccountService& accounts);

private:
    Response permit(const Account& account, const json::Value& body);
    Response prove(const Account& account, const json::Value& body);

    /// The account of each permit that is still unused. Guarded by the account service's lock.
    std::map<std::string, std::string> permits_;
};

} // namespace sandbox
