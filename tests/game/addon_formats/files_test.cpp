#include "game/addon_formats/files.h"

#include "game/addon_formats/names.h"
#include "support/files.h"
#include "support/results.h"

#include <sys/stat.h>

namespace appearance {
namespace {

using namespace support;
using game::ErrorKind;

TEST(AddonFiles, PathsPassNeitherParentStepsNorLinks) {
    const TempDir root;
    fs::create_directory(root / "real");
    fs::create_directory_symlink("real", root / "link");

    EXPECT_EQ(must(checked_path(root / "./real/not/yet")), root / "real/not/yet");
    EXPECT_TRUE(failed(checked_path(root / "real/../real"), ErrorKind::Invalid, "родительскую папку"));
    EXPECT_TRUE(failed(create_checked_dir(root / "link/new"), ErrorKind::Invalid, "Ссылки"));
    EXPECT_TRUE(fs::is_empty(root / "real"));
}

TEST(AddonFiles, OnlyRegularFilesAreOpened) {
    const TempDir root;
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    for (const fs::path& path : {root / "pipe", root.path()}) {
        EXPECT_TRUE(failed(open_checked_file(path), ErrorKind::Invalid, "Требуется обычный файл"));
        EXPECT_TRUE(failed(file_status(path), ErrorKind::Invalid, "Требуется обычный файл"));
    }
}

TEST(AddonFiles, ExistingNamesAreFoundWhateverTheirCase) {
    const TempDir root;
    EXPECT_EQ(must(find_existing_name(root / "missing", "Пак.zip")), std::nullopt);
    write_file(root / "пак.ZIP", "");
    EXPECT_EQ(must(find_existing_name(root.path(), "Пак.zip")), "пак.ZIP");
    write_file(root / "ПАК.zip", "");
    EXPECT_TRUE(failed(find_existing_name(root.path(), "Пак.zip"), ErrorKind::Invalid, "несколько ZIP"));
}

TEST(AddonFiles, AStagedFileTakesAFreeNameOrVanishes) {
    const TempDir root;
    const auto stage_and_move = [&](std::string_view bytes) {
        const StagingFile staging = must(StagingFile::with_bytes(root.path(), bytes));
        return move_into_place(staging.path(), root / "a.zip");
    };
    EXPECT_TRUE(succeeded(stage_and_move("first")));
    EXPECT_TRUE(failed(stage_and_move("second"), ErrorKind::Io));
    EXPECT_EQ(read_file(root / "a.zip"), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), {}), 1);
}

TEST(AddonFiles, NamesMustSuitTheirKind) {
    EXPECT_TRUE(succeeded(check_addon_file_name(Kind::ShaderPack, "a.ZIP")));
    EXPECT_TRUE(succeeded(check_addon_file_name(Kind::Mod, "a.jar")));
    for (const std::string& name : {std::string(".zip"), std::string("a.jar"), std::string(237, 'n') + ".zip"})
        EXPECT_TRUE(failed(check_addon_file_name(Kind::ResourcePack, name), ErrorKind::Invalid, ".zip")) << name;
    for (const char* name : {"a.zip", "my-Tavrel-Auth.jar", "sub/a.jar", "CON.jar"})
        EXPECT_TRUE(failed(check_addon_file_name(Kind::Mod, name), ErrorKind::Invalid)) << name;
}

} // namespace
} // namespace appearance
