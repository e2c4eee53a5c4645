#include "support/window/sandbox_harness.h"

#include "sandbox/keyring.h"
#include "sandbox/services/game_auth.h"

namespace support {

SandboxWindowTest::SandboxWindowTest() {
    box.add<sandbox::GameAuthService>(accounts);
    sandbox::Keyring::use_in_this_process();
    unsetenv("TAVREL_AUTH_URL");
}

void SandboxWindowTest::sign_in(const QString& email, const QString& password) {
    if (!is_running())
        start();
    type("Логин (email)", email);
    type("Пароль", password);
    press(Qt::Key_Return);
    if (const auto signed_in = gets_signed_in(); !signed_in)
        throw std::runtime_error(signed_in.message());
}

testing::AssertionResult SandboxWindowTest::gets_signed_in() {
    if (!wait_until([&] { return launcher().shell.signed_in(); }))
        return testing::AssertionFailure() << "not signed in: " << texts().join(" | ").toStdString();
    settle();
    return testing::AssertionSuccess();
}

} // namespace support
