#include "roads.h"

#include "game/files.h"
#include "platform/data_dir.h"
#include "settings/load.h"
#include "support/x_server.h"

#include <fmt/format.h>

#include <set>
#include <sstream>

/// The list of records, held against what the roads really write with `files::atomic_bytes`, as the C library's
/// renames in `tavrel-road-renames` tell it.
namespace crashes {
namespace {

using game::files::RecordFolder;
using support::read_file;
using support::write_file;

/// The files that the README names as keeping what a killed write left beside them, and each folder whose files all
/// do: none of them is on the list.
const struct Staying {
    RecordFolder folder;
    std::string_view path;
    std::string_view why;
} staying[] = {
    {RecordFolder::Client, "profiles/main/logs/launch-plan.json", "written before the install lock is taken"},
    {RecordFolder::Client, "cache/appearance-catalog-v2-", "the add-ons page writes it without the lock"},
    {RecordFolder::Client, "cache/appearance-images/", "the add-ons page writes them without the lock"},
    {RecordFolder::Client, "profiles/main/installations/", "a client's own files, which its inventory leaves out"},
    {RecordFolder::Data, "profile-cache/", "the skin cache, in folders named after the account"},
};

std::string_view folder_name(RecordFolder folder) {
    return folder == RecordFolder::Client ? "client" : "data";
}

bool is_of(const Staying& known, const std::string& target) {
    return target.starts_with(fmt::format("{}: {}", folder_name(known.folder), known.path));
}

class Records : public testing::Test, protected Roads {
protected:
    platform::Environment environment(const Client& road) const override {
        platform::Environment variables = Roads::environment(road);
        variables["RENAMES_LOG"] = renames.string();
        return variables;
    }

    /// The targets of every rename that the roads made of a file written beside its target under a name of its own,
    /// as `files::atomic_bytes` writes, each as "client: PATH" or "data: PATH".
    std::set<std::string> written_atomically() const {
        std::set<std::string> targets;
        std::istringstream lines(read_file(renames));
        for (std::string line; std::getline(lines, line);) {
            const fs::path source = line.substr(0, line.find('\t'));
            const fs::path target = line.substr(line.find('\t') + 1);
            if (source.parent_path() != target.parent_path() ||
                !game::files::is_temporary_name(source.filename().string(), target.filename().string()))
                continue;
            if (const auto below = game::files::path_below(client.root, target))
                targets.insert(fmt::format("{}: {}", folder_name(RecordFolder::Client), *below));
            else if (const auto in_data = game::files::path_below(data, target))
                targets.insert(fmt::format("{}: {}", folder_name(RecordFolder::Data), *in_data));
            else
                targets.insert(fmt::format("elsewhere: {}", target.string()));
        }
        return targets;
    }

    const support::XServer x_server;
    const Client client{dir / "client"};
    const fs::path renames = dir / "renames.log";
    const fs::path data = platform::data_dir().value();
};

TEST_F(Records, EveryFileThatTheLauncherWritesAtomicallyIsOnTheListOrNamedAsStaying) {
    // A damaged file of settings is kept as a backup before the settings are saved anew.
    write_file(settings::file_in(data), "{");
    write_file(downloads / "own-mod.jar",
               sandbox::make_zip({{"META-INF/neoforge.mods.toml", "[[mods]]\nmodId = \"own\"\n"}}));
    write_file(downloads / "Mine.zip",
               sandbox::make_zip({{"pack.mcmeta", R"({"pack": {"description": "mine", "pack_format": 34}})"},
                                  {"assets/minecraft/lang/ru_ru.json", "{}"}}));
    ASSERT_TRUE(finish(client, {"install"}));
    world.modpack.publish(sandbox::Modpack::next_release());
    ASSERT_TRUE(
        finish(client, {"boot", "updates", "replace-mod=" + (downloads / "own-mod.jar").string(),
                        "replace-pack=" + (downloads / "Mine.zip").string(),
                        fmt::format("install-addon={}", catalog_mod_with_library), "play", "settings", "skin"}));

    std::set<std::string> listed;
    for (const RecordFolder folder : {RecordFolder::Client, RecordFolder::Data})
        for (const fs::path& record : game::files::saved_records(folder))
            listed.insert(fmt::format("{}: {}", folder_name(folder), record.string()));
    const auto stays = [](const std::string& target) {
        return std::ranges::any_of(staying, [&](const Staying& known) { return is_of(known, target); });
    };
    const std::set<std::string> written = written_atomically();
    ASSERT_FALSE(written.empty()) << "No rename was told in " << renames;
    for (const std::string& target : written)
        EXPECT_TRUE(listed.contains(target) || stays(target))
            << target << " is written atomically, but is neither on the list of records nor known to stay";
    // Each of those that stay is still written so.
    for (const Staying& known : staying)
        EXPECT_TRUE(std::ranges::any_of(written, [&](const std::string& target) { return is_of(known, target); }))
            << known.path << " (" << known.why << ") was never written";
}

} // namespace
} // namespace crashes
