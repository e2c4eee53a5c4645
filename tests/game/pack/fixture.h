#pragma once

#include "support/game/client.h"

#include <map>

namespace game::pack {

/// Files by their path relative to some folder.
using Tree = std::map<std::string, std::string>;

/// A client folder with no pack yet.
struct PackClient : support::Client {
    PackClient();

    /// Makes the profile say that the client is there, which is all that pack work asks of it.
    void mark_installed() const;

    fs::path in_game(std::string_view path) const { return manager.game_dir() / path; }
    Tree game_files() const;

    /// What all transactions together have saved, each path with every content.
    std::multimap<std::string, std::string> backups() const;
};

} // namespace game::pack
