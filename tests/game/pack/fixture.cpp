#include "fixture.h"

#include "support/results.h"

namespace game::pack {

namespace {

Tree read_tree(const fs::path& folder) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            tree[entry.path().lexically_relative(folder)] = support::read_file(entry.path());
    return tree;
}

} // namespace

PackClient::PackClient() {
    support::must(manager.create_dirs());
}

void PackClient::mark_installed() const {
    support::must(manager.save({.installation = profile::Installation{.neoforge = "21.1.266"}}));
}

Tree PackClient::game_files() const {
    return read_tree(manager.game_dir());
}

std::multimap<std::string, std::string> PackClient::backups() const {
    std::multimap<std::string, std::string> saved;
    std::error_code none_yet;
    for (const auto& transaction : fs::directory_iterator(manager.profile_dir() / "backups", none_yet))
        saved.merge(read_tree(transaction));
    return saved;
}

} // namespace game::pack
