#pragma once

#include "sandbox/services/accounts.h"

namespace sandbox {

/// The account service's routes for the profile, the nickname and the skin. A change names the revision or the nickname
/// that it was made from, and is refused if that is out of date.
class ProfileService {
public:
    ProfileService(Sandbox& box, AccountService& accounts);

    /// Saves a skin for the first account, as another device would.
    void save_elsewhere(std::string_view png, std::string_view model = "classic");

private:
    AccountService& accounts_;
};

} // namespace sandbox
