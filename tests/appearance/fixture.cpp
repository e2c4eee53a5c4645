#include "fixture.h"

#include "appearance/snapshot.h"
#include "base/digest.h"
#include "game/addon_formats/settings.h"
#include "game/files.h"
#include "game/pack/records.h"

namespace appearance {

AddonTest::AddonTest() {
    box.set_variable("TAVREL_GAME_ROOT", store.root());
    box.enter();
    must(catalog::refresh(store.cache_dir(), {}));
}

std::string AddonTest::run(const Request& request) const {
    const Outcome outcome = execute(store, request);
    if (!outcome)
        return outcome.error().message;
    return std::holds_alternative<Done>(*outcome) ? std::get<Done>(*outcome).message : "(asks)";
}

std::string AddonTest::apply(SelectionAction action, game::addon_formats::Kind kind,
                             std::vector<std::string> ids) const {
    return run(ApplySelection{std::move(ids), kind, action});
}

void AddonTest::install(const std::string& id) const {
    must(execute(store, InstallEntry{id}));
}

fs::path AddonTest::players_file(const std::string& name, std::string_view bytes) const {
    write_file(dir / "downloads" / name, bytes);
    return dir / "downloads" / name;
}

const std::string& AddonTest::catalog_file(std::string_view id, std::size_t index) const {
    return server.addon(id).files.at(index).bytes;
}

void AddonTest::deliver_modpack(const Files& files, std::string_view record) const {
    game::pack::Pending pack{.manifest = {1, "community", "1", "1.21.1", "21.1.1"}, .transaction = "0"};
    for (const auto& [path, bytes] : files) {
        write_file(in_game(path), bytes);
        pack.manifest.files.push_back(
            {.path = path, .sha256 = base::sha256(bytes), .size = bytes.size(), .local = path});
    }
    must(game::files::write_json(in_profile(record), pack));
}

Files AddonTest::files_in(const fs::path& folder) {
    Files files;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().lexically_relative(folder)] = read_file(entry.path());
    return files;
}

std::vector<std::string> AddonTest::names_in(const fs::path& game_folder) const {
    std::vector<std::string> names;
    for (const auto& file : files_in(in_game(game_folder)))
        names.push_back(file.first);
    return names;
}

Files AddonTest::state() const {
    Files files = files_in(store.profile_dir());
    std::erase_if(files, [](const auto& file) { return file.first.starts_with("appearance-backups/"); });
    return files;
}

std::multimap<std::string, std::string> AddonTest::backups() const {
    std::multimap<std::string, std::string> saved;
    for (const auto& [path, bytes] : files_in(in_profile("appearance-backups")))
        saved.emplace(path.substr(path.find('/') + 1), bytes);
    return saved;
}

std::vector<std::string> AddonTest::active_packs() const {
    return must(game::addon_formats::read_options(store.game_dir())).resource_packs;
}

Item AddonTest::item(std::string_view id) const {
    for (const auto& item : must(snapshot(store)).items)
        if (item.id == id)
            return item;
    throw std::out_of_range("not listed: " + std::string(id));
}

} // namespace appearance
