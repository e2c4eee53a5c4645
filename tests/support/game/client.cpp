#include "support/game/client.h"

#include "game/install/pipeline.h"
#include "support/results.h"

namespace support {

namespace {

/// The downloader reads its certificates from the environment when it is made.
game::install::Manager manager_inside(sandbox::Sandbox& box, const fs::path& root) {
    box.set_variable("TAVREL_GAME_ROOT", root);
    box.enter();
    return game::install::Manager(root);
}

} // namespace

Client::Client(const fs::path& name) : manager(manager_inside(box, folder_ / name)) {}

game::profile::Installation Client::install() const {
    return must(game::install::run_install(manager, std::nullopt, {}, ignore_progress)).installation.value();
}

} // namespace support
