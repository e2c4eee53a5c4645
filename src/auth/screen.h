#pragma once

#include <cstdint>

namespace auth {

/// What the window shows of the account.
enum class Screen : std::uint8_t {
    /// The stored session is being checked, or the check failed.
    Check,
    SignIn,
    Register,
    ConfirmEmail,
    Recover,
    ConfirmRecovery,
    NewPassword,
    ReturnToSignIn,
    /// No form, but the launcher's pages.
    Main,
};

} // namespace auth
