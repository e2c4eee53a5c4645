#pragma once

#include "sandbox/services/accounts.h"
#include "support/window/harness.h"

namespace support {

/// The launcher inside a sandbox that has the account service and an empty keyring. Add any other service to `box`
/// before the first start.
class SandboxWindowTest : public WindowTest {
protected:
    SandboxWindowTest();

    /// Starts the launcher unless it is running, signs in through the form and waits for the main view.
    void sign_in(const QString& email = sandbox::AccountService::player_email,
                 const QString& password = sandbox::AccountService::player_password);

    /// Waits for the main view, as after a restart with a stored session.
    [[nodiscard]] testing::AssertionResult gets_signed_in();

    sandbox::AccountService& accounts = box.add<sandbox::AccountService>();
};

} // namespace support
