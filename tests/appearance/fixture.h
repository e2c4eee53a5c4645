#pragma once

#include "appearance/execute.h"
#include "game/profile/store.h"
#include "sandbox/services/addon_catalog.h"
#include "support/files.h"
#include "support/results.h"
#include "support/sandbox.h"

namespace appearance {

using sandbox::make_mod;
using sandbox::make_resource_pack;
using sandbox::make_shader_pack;
using support::failed;
using support::must;
using support::read_file;
using support::write_file;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;

/// Contents by relative path.
using Files = std::map<std::string, std::string>;

/// An empty game folder, and the sandbox's catalog as the current one.
class AddonTest : public testing::Test {
protected:
    AddonTest();

    /// The sentence or the error that the player would read; "(asks)" for a question.
    std::string run(const Request& request) const;
    std::string apply(SelectionAction action, game::addon_formats::Kind kind, std::vector<std::string> ids) const;
    /// Throws unless the add-on gets installed.
    void install(const std::string& id) const;

    fs::path in_game(const fs::path& relative) const { return store.game_dir() / relative; }
    fs::path in_profile(const fs::path& relative) const { return store.profile_dir() / relative; }
    /// A file of the player's, outside the game folder.
    fs::path players_file(const std::string& name, std::string_view bytes) const;
    const std::string& catalog_file(std::string_view id, std::size_t index = 0) const;

    /// Puts the files into the game folder and records them as the applied modpack's, or as the pending one's.
    void deliver_modpack(const Files& files, std::string_view record = "pack.json") const;

    /// Everything below a folder, hidden files included.
    static Files files_in(const fs::path& folder);
    std::vector<std::string> names_in(const fs::path& game_folder) const;
    /// The profile without its backups: all that a failed action has to leave as it was.
    Files state() const;
    /// By "<folder>/<name>".
    std::multimap<std::string, std::string> backups() const;

    std::vector<std::string> active_packs() const;
    Item item(std::string_view id) const;

    support::TempDir dir;
    support::Sandbox box;
    sandbox::AddonCatalog& server = box.add<sandbox::AddonCatalog>();
    const Store store{dir / "client"};
};

} // namespace appearance
