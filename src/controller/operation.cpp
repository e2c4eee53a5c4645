#include "controller/operation.h"

#include <utility>

namespace game::controller {

std::string_view Operation::name() const {
    switch (kind) {
    case Kind::Boot:
        return "boot";
    case Kind::PackPoll:
        return "pack_poll";
    case Kind::Install:
    case Kind::InstallAt:
        return "install";
    case Kind::Verify:
        return "verify";
    case Kind::Repair:
        return "repair";
    case Kind::Updates:
        return "updates";
    case Kind::Update:
        return "update";
    case Kind::Play:
        return "play";
    case Kind::Apply:
        return "apply";
    case Kind::FindJava:
        return "find_java";
    case Kind::GameFolder:
        return "game_folder";
    case Kind::Logs:
        return "logs";
    case Kind::Clean:
        return "clean";
    }
    std::unreachable();
}

} // namespace game::controller
