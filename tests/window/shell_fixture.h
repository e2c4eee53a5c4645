#pragma once

#include "support/window/harness.h"

/// The window's own parts, without an account: the tests say who is signed in.
class ShellTest : public support::WindowTest {
protected:
    using Page = ui::ShellModel::Page;

    ui::ShellModel& shell() { return launcher().shell; }
    ui::SettingsModel& settings() { return launcher().settings; }

    void start_signed_in() {
        start();
        shell().set_account_service_available(true);
        launcher().game.close_install_folder();
    }

    void start_signed_out() {
        start_signed_in();
        shell().set_signed_in(false);
    }
};
