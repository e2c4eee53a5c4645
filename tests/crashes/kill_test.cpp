#include "roads.h"

#include "game/install/check.h"
#include "game/pack/verify.h"

namespace crashes {
namespace {

using support::read_file;
using support::succeeded;
using support::write_file;
using testing::IsEmpty;

using KillPoint = std::variant<Stalled, Appears, Replaced, RenamedOnto>;

struct Row {
    const char* name;
    Road road;
    KillPoint point;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

const Row rows[] = {
    {"JavaHalfDownloaded", Road::FirstInstall, Stalled{java_archive, 64}},
    {"JavaUnpackedLoaderNotFetched", Road::FirstInstall, Stalled{loader_installer}},
    {"ClientJarHalfDownloaded", Road::FirstInstall, Stalled{client_jar, 64}},
    {"AssetsHalfFetched", Road::FirstInstall, Stalled{any_asset, {}, 120}},
    {"SecondProcessorRunning", Road::FirstInstall, Appears{"profiles/main/logs", "neoforge-21.1.266-step-2"}},
    {"ClientRenamedButNotRecorded", Road::FirstInstall,
     Appears{"profiles/main/installations", "1.21.1-neoforge-21.1.266-"}},
    {"ClientCommittedPackNotFetched", Road::FirstInstall, Stalled{pack_manifest}},
    {"PackFileHalfDownloaded", Road::FirstInstall, Stalled{first_pack_file, 16}},
    {"PackQueued", Road::FirstInstall, Appears{"profiles/main", "pending-pack.json"}},
    {"PackModInPlace", Road::FirstInstall, Appears{"profiles/main/game/mods", "windmills-1.0.jar"}},
    {"OptionsBeingSeeded", Road::FirstInstall, Appears{"profiles/main/game", ".options.txt-"}},
    {"PackConfigBeingCopied", Road::FirstInstall, Appears{"profiles/main/game/config", ".copy-"}},
    {"PackModBeingCopied", Road::FirstInstall, Appears{"profiles/main/game/mods", ".copy-"}},

    {"NextPackFileHalfDownloaded", Road::PackUpgrade, Stalled{next_pack_file, 16}},
    {"UpgradeQueued", Road::PackUpgrade, Appears{"profiles/main", "pending-pack.json"}},
    {"FirstBackupStarted", Road::PackUpgrade, Appears{"profiles/main/backups", ""}},
    {"PlayersConfigBeingBackedUp", Road::PackUpgrade, Appears{"profiles/main/backups/*/config", ".copy-"}},
    {"NewModInPlace", Road::PackUpgrade, Appears{"profiles/main/game/mods", "ferries-1.0.jar"}},
    {"PackRecordReplaced", Road::PackUpgrade, Replaced{"profiles/main/pack.json"}},

    {"NewResourcePackBeingCopied", Road::ResourcePackReplacement,
     Appears{"profiles/main/game/resourcepacks", ".appearance-"}},
    {"OldResourcePackBeingBackedUp", Road::ResourcePackReplacement, Appears{"profiles/main/appearance-backups", ""}},
    {"NewModBeingCopied", Road::ModReplacement, Appears{"profiles/main/game/mods", ".appearance-"}},
    {"OldModBeingBackedUp", Road::ModReplacement, Appears{"profiles/main/appearance-backups", ""}},
    {"ModBeingAnnounced", Road::ModReplacement, Appears{"profiles/main", ".appearance-user-mods-pending.json-"}},
    {"ModBeingRecorded", Road::ModReplacement, Appears{"profiles/main", ".appearance-user-mods.json-"}},
    {"ReplacedModInPlace", Road::ModReplacement, Replaced{"profiles/main/game/mods/own-mod.jar"}},
    {"ModPutBackButNotRecorded", Road::ModReplacedAndBack, RenamedOnto{"profiles/main/game/mods/own-mod.jar", 2}},
};

/// What the killed run was writing is of no use; the next run clears it away as it takes the install lock.
std::vector<std::string> temporaries_below(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (is_temporary(entry.path()))
            found.push_back(entry.path().lexically_relative(folder));
    return found;
}

/// Of the folder itself alone.
std::vector<std::string> temporaries_in(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (is_temporary(entry.path()))
            found.push_back(entry.path().filename());
    return found;
}

class Killed : public testing::TestWithParam<Row>, protected Roads {
protected:
    /// Starts the road, kills its process group with SIGKILL at the kill point, and lets the services go on.
    void kill_at(const Client& client, const KillPoint& kill_point) {
        const Point point = std::visit([](const auto& at) { return Point(at); }, kill_point);
        const auto reached = watch(client, point);
        auto child = start(client, steps(GetParam().road));
        const auto untraced = letting_go();
        ASSERT_TRUE(reach(reached, point, child));
        child.kill();
        let_go();
        const auto status = child.wait_for(stopping).value();
        ASSERT_TRUE(status) << "The killed road does not end:\n" << read_file(log());
        EXPECT_EQ(status->signal, SIGKILL) << read_file(log());
        world.box.clear_faults();
    }

    const Client client{dir / "client"};
};

TEST_P(Killed, TheNextRunEndsWithAVerifiedClientAndEveryFileOfThePlayers) {
    const Row& row = GetParam();
    write_file(downloads / "old/own-mod.jar", big_mod("old"));
    write_file(downloads / "old/Mine.zip", big_resource_pack("old"));
    prepare(client, row.road);
    prepare(reference, row.road);
    ASSERT_EQ(client.game_files(), reference.game_files());
    Tree players;
    for (const auto& [path, bytes] : client.game_files())
        if (std::ranges::find(players_files, path) != std::end(players_files))
            players[path] = bytes;

    write_file(downloads / "new/own-mod.jar", big_mod("new"));
    write_file(downloads / "new/Mine.zip", big_resource_pack("new"));
    if (row.road == Road::PackUpgrade)
        world.modpack.publish(sandbox::Modpack::next_release());
    ASSERT_TRUE(finish(reference, steps(row.road)));

    kill_at(client, row.point);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(finish(client, next_run(row.road)));

    const game::install::Manager manager(client.root);
    EXPECT_TRUE(succeeded(game::install::check_files(manager, {}, [](const auto&) {})));
    EXPECT_TRUE(succeeded(game::pack::verify_pack(manager, {})));
    // No whole client is left that nothing names.
    const auto installation = support::must(manager.load()).installation.value();
    EXPECT_THAT(client.installations(), testing::ElementsAre(fs::path(installation.directory).filename()));
    const Tree after = client.game_files();
    EXPECT_EQ(after, reference.game_files());
    const Backups saved = client.backups();
    EXPECT_THAT(saved, testing::IsSupersetOf(reference.backups()));

    for (const char* folder : {"profiles/main/game", "profiles/main/backups", "profiles/main/appearance-backups"}) {
        if (fs::exists(client.root / folder)) {
            EXPECT_THAT(temporaries_below(client.root / folder), IsEmpty()) << folder;
        }
    }
    EXPECT_THAT(temporaries_in(client.root / "profiles/main"), IsEmpty());

    // The temporary file that the road was writing when it was killed is gone.
    if (const auto* appears = std::get_if<Appears>(&row.point); appears && appears->prefix[0] == '.') {
        EXPECT_EQ(appeared(client, *appears), std::nullopt);
    }

    // Whatever the road changed of the player's is backed up as it was.
    for (const auto& [path, bytes] : players) {
        const auto now = after.find(path);
        const bool kept = now != after.end() && now->second == bytes;
        const auto [first, last] = saved.equal_range(path);
        const bool backed_up = std::any_of(first, last, [&](const auto& backup) { return backup.second == bytes; });
        EXPECT_TRUE(kept || backed_up) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, Killed, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
} // namespace crashes
