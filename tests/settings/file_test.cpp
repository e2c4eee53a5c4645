#include "settings/load.h"
#include "settings/saver.h"

#include "support/files.h"
#include "support/wait.h"

#include <gmock/gmock.h>

#include <atomic>
#include <future>

namespace settings {
namespace {

namespace fs = std::filesystem;
using support::read_file;
using support::write_file;

class SettingsFile : public testing::Test {
protected:
    support::TempDir folder;
    const fs::path file = folder / "data/settings.json";
    const fs::path backup = folder / "data/settings.json.bak";
};

TEST_F(SettingsFile, MissingFieldsTakeTheirDefaultsAndMemoryIsClamped) {
    EXPECT_EQ(load(file).settings, Settings{});
    EXPECT_TRUE(load(file).saving_allowed);

    const std::pair<const char*, Settings> cases[] = {
        {"{}", {}},
        {R"({"ram_gb": 0})", {.ram_gb = 2}},
        {R"({"ram_gb": 640, "later": true})", {.ram_gb = 16}},
        {R"({"window": {"remember_size": false}})", {.window = {.remember_size = false}}},
    };
    for (const auto& [text, expected] : cases) {
        write_file(file, text);
        const Loaded loaded = load(file);
        EXPECT_EQ(loaded.settings, expected) << text;
        EXPECT_EQ(loaded.problem, "") << text;
    }
    EXPECT_FALSE(fs::exists(backup));
}

TEST_F(SettingsFile, DamagedFileIsCopiedBeforeItMayBeReplaced) {
    for (const std::string text : {"", R"({"ram_gb": 4)", R"({"ram_gb": "4"})", "[]", "\xff\xfe"}) {
        write_file(file, text);
        const Loaded loaded = load(file);
        EXPECT_EQ(loaded.settings, Settings{}) << text;
        EXPECT_TRUE(loaded.saving_allowed) << text;
        EXPECT_EQ(read_file(backup), text);
    }
}

TEST_F(SettingsFile, SavingIsOffWhenItWouldDestroyTheOnlyCopy) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"newer", [&] { write_file(file, R"({"version": 2, "ram_gb": {"max": 4}})"); }},
        {"too large", [&] { write_file(file, R"({"ram_gb": 4})" + std::string(64 * 1024, ' ')); }},
        {"unreadable", [&] { fs::create_directories(file); }},
        {"copy fails", [&] { write_file(file, "damaged"), write_file(backup / "in the way", ""); }},
    };
    for (const auto& [name, arrange] : cases) {
        fs::remove_all(file.parent_path());
        arrange();
        const Loaded loaded = load(file);
        EXPECT_EQ(loaded.settings, Settings{}) << name;
        EXPECT_FALSE(loaded.saving_allowed) << name;
        EXPECT_FALSE(fs::is_regular_file(backup)) << name;
    }
}

TEST_F(SettingsFile, SaverWritesOnlyTheNewestWaitingSnapshotAndFlushesItAtTheEnd) {
    std::vector<int> written;
    std::atomic<bool> first_written = false;
    std::promise<void> go_on;
    {
        Saver saver(file, [&](int sequence, const game::Result<>& result) {
            EXPECT_TRUE(result);
            written.push_back(sequence);
            if (!first_written.exchange(true))
                go_on.get_future().wait();
        });
        saver.save({}, 1);
        EXPECT_TRUE(support::eventually([&] { return first_written.load(); }));
        for (int gb = 2; gb <= 6; ++gb)
            saver.save({.ram_gb = gb}, gb);
        go_on.set_value();
    }
    EXPECT_THAT(written, testing::ElementsAre(1, 6));
    EXPECT_EQ(read_file(file), R"({
  "version": 1,
  "ram_gb": 6,
  "window": {
    "width": 1200,
    "height": 700,
    "remember_size": true,
    "minimize_to_tray_on_play": true,
    "minimize_to_tray_on_close": false
  }
})");
}

} // namespace
} // namespace settings
