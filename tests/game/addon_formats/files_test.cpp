#include "game/addon_formats/files.h"

#include "game/addon_formats/names.h"
#include "support/files.h"
#include "support/results.h"

#include <sys/stat.h>

namespace game::addon_formats {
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
    // Cyrillic letters take two bytes each, and a name may have 240 bytes.
    std::string longest;
    for (int letter = 0; letter < 118; ++letter)
        longest += "ж";
    EXPECT_TRUE(succeeded(check_addon_file_name(Kind::ShaderPack, "a.ZIP")));
    EXPECT_TRUE(succeeded(check_addon_file_name(Kind::ResourcePack, longest + ".zip")));
    EXPECT_TRUE(succeeded(check_addon_file_name(Kind::Mod, "a.jar")));

    const std::string too_long = "Слишком длинное имя файла.";
    const std::tuple<Kind, std::string, std::string> refused[] = {
        {Kind::ResourcePack, ".zip", ".zip"},
        {Kind::ResourcePack, "a.jar", ".zip"},
        {Kind::ResourcePack, "ж" + longest + ".zip", too_long},
        {Kind::ShaderPack, std::string(237, 'n') + ".zip", too_long},
        {Kind::ResourcePack, std::string(237, 'n') + ".rar", ".zip"},
        {Kind::Mod, std::string(237, 'n') + ".jar", too_long},
        {Kind::Mod, "a.zip", "JAR"},
        {Kind::Mod, "my-Tavrel-Auth.jar", "Tavrel Auth"},
        {Kind::Mod, "sub/a.jar", "имя"},
        {Kind::Mod, "CON.jar", ""},
    };
    for (const auto& [kind, name, message] : refused)
        EXPECT_TRUE(failed(check_addon_file_name(kind, name), ErrorKind::Invalid, message)) << name;
}

} // namespace
} // namespace game::addon_formats
