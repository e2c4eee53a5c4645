#pragma once

#include "game/install/manager.h"
#include "sandbox/services/game_publisher.h"
#include "sandbox/services/java_vendor.h"
#include "sandbox/services/loader_repository.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace support {

/// A temporary client folder, in a sandbox that this process has entered and from which the client can be installed:
///
///     support::Client client;
///     const auto installation = client.install();
///
/// `Store::user` gives the same folder. More services can be added to `box` at any time.
class Client {
    TempDir folder_;

public:
    /// `name` is that of the client folder, which is not created.
    explicit Client(const fs::path& name = "client");

    /// Runs the real installation, and throws if it fails.
    game::profile::Installation install() const;

    support::Sandbox box;
    sandbox::GamePublisher& publisher = box.add<sandbox::GamePublisher>();
    sandbox::LoaderRepository& loader = box.add<sandbox::LoaderRepository>();
    sandbox::JavaVendor& vendor = box.add<sandbox::JavaVendor>();
    game::install::Manager manager;
};

inline void ignore_progress(const game::download::Progress&) {}

} // namespace support
