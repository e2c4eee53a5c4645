#include "game/pack/manifest.h"

#include "base/deployment.h"
#include "game/distribution/published.h"
#include "sandbox/services/modpack.h"
#include "support/results.h"

#include <fmt/format.h>

namespace game::pack {
namespace {

using namespace support;
using distribution::Published;
using distribution::Source;
using testing::HasSubstr;

const std::string accepted = message_of(Result<>());

PackFile file(std::string path, Rule rule = Rule::Replace) {
    return {.path = std::move(path), .sha256 = std::string(64, 'a'), .size = 1, .local = "source", .rule = rule};
}

Manifest manifest_of(std::vector<PackFile> files) {
    return {1, "pack", "1.0", "1.21.1", "21.1.266", std::move(files)};
}

template <class Record>
using Change = std::pair<void (*)(Record&), std::string>;

TEST(PackManifest, ConfinesEachKindOfFileToItsFolderAndRule) {
    const std::string outside = "Манифест может управлять только";
    const std::pair<std::vector<PackFile>, std::string> cases[] = {
        {{}, accepted},
        {{file("Mods/A.JAR"), file("shaderpacks/a.zip"), file("kubejs/assets/kubejs/lang/ru_ru.json"),
          file("config/a/b", Rule::Backup), file("defaultconfigs/a", Rule::Preserve)},
         accepted},
        {{file("mods/../../a.jar")}, "выходит за папку"},
        {{file("mods/LONGNA~1.jar")}, "полные имена файлов Windows"},
        {{file("config/Tavrel_Auth.toml", Rule::Backup)}, "Tavrel Auth управляется лаунчером"},
        {{file("Config/Iris.Properties", Rule::Preserve)}, "Настройки Iris принадлежат игроку."},
        {{file("options.txt", Rule::Backup)}, outside},
        {{file("resourcepacks/.zip")}, outside},
        {{file("resourcepacks/sub/a.zip")}, outside},
        {{file("ResourcePacks/a.zip")}, outside},
        {{file("kubejs/startup_scripts/other.js")}, outside},
        {{file("mods/Ж.jar"), file("mods/ж.jar")}, outside},
        {{file("mods/readme.txt")}, "Моды должны быть JAR-файлами"},
        {{file("mods/a.jar", Rule::Backup)}, "Моды должны быть JAR-файлами"},
        {{file("resourcepacks/a.zip", Rule::Preserve)}, "Для архивов сборки"},
        {{file("kubejs/assets/kubejs/lang/en_us.json", Rule::Backup)}, "Для общих файлов KubeJS"},
        {{file("config/a.toml")}, "Для настроек требуется"},
    };
    for (const auto& [files, message] : cases)
        EXPECT_THAT(message_of(validate(manifest_of(files))), HasSubstr(message));
}

TEST(PackManifest, BoundsItsHeaderSizesAndSources) {
    const Change<Manifest> cases[] = {
        {[](Manifest& m) { m.format = 2; }, "Неподдерживаемый формат"},
        {[](Manifest& m) { m.id.assign(97, 'a'); }, "Неподдерживаемый формат"},
        {[](Manifest& m) { m.version = "1/0"; }, "Неподдерживаемый формат"},
        {[](Manifest& m) { m.minecraft = "1.21"; }, "Неподдерживаемый формат"},
        {[](Manifest& m) { m.neoforge = "21.1."; }, "Неподдерживаемый формат"},
        {[](Manifest& m) { m.neoforge = "21.1.3a"; }, "Неподдерживаемый формат"},
        {[](Manifest& m) { m.files[0].sha256 = "../x"; }, "Некорректная контрольная сумма."},
        {[](Manifest& m) { m.files[0].size = 0; }, "Некорректный размер"},
        {[](Manifest& m) { m.files[0].size = 2ULL << 30; }, accepted},
        {[](Manifest& m) { m.files[1].size = (256 << 20) + 1; }, "Некорректный размер"},
        {[](Manifest& m) { m.files[0].local.reset(); }, "один источник"},
        {[](Manifest& m) { m.files[1].local = "source"; }, "один источник"},
        {[](Manifest& m) { m.files[0].local = "../source"; }, "выходит за папку"},
        {[](Manifest& m) { m.files[1].url = "a.zip"; }, "Некорректный адрес"},
        {[](Manifest& m) { m.files[1].url = "https://stranger.example/a.zip"; }, "Недоверенный источник"},
    };
    for (const auto& test : cases) {
        Manifest manifest = manifest_of({file("mods/a.jar"), file("resourcepacks/a.zip")});
        manifest.files[1].local.reset();
        manifest.files[1].url = "https://cdn.modrinth.com/a.zip";
        test.first(manifest);
        EXPECT_THAT(message_of(validate(manifest)), HasSubstr(test.second)) << &test - cases;
    }
}

TEST(PackManifest, AStoredOneSilentlyLosesThePlayersShaderSettings) {
    Manifest manifest = manifest_of({file("config/IRIS.properties", Rule::Backup), file("mods/a.jar")});
    EXPECT_TRUE(succeeded(validate_owned(manifest)));
    EXPECT_EQ(manifest, manifest_of({file("mods/a.jar")}));
}

TEST(PackSource, IsPlainHttpsOnTheDefaultPort) {
    EXPECT_EQ(must(Source::parse("HTTPS://Host.example:443/m.json")).url().text(), "https://host.example/m.json");
    EXPECT_EQ(message_of(Source::parse("manifest.json")), "Некорректный источник модпака.");
    for (const char* address :
         {"https://a:8443/m", "https://me@a/m", "https://a/m?", "https://a/m#", "http://127.0.0.1:38843/manifest.json"})
        EXPECT_THAT(message_of(Source::parse(address)), HasSubstr("доверенный HTTPS источник")) << address;
}

void fill_with_huge_mods(Published& published, int count) {
    published.files.assign(count, published.files.front());
    for (auto& file : published.files) {
        file.path = fmt::format("mods/{}.jar", --count);
        file.size = 2ULL << 30;
    }
}

TEST(PublishedManifest, MustSuitThisLauncherAndStayOnItsSource) {
    const std::string incompatible = "несовместим с этим лаунчером";
    const std::string untrusted = "вне доверенного источника или не имеет лицензии";
    const Change<Published> cases[] = {
        {[](Published& p) { p.min_launcher = "+" + std::string(deployment::launcher_version); }, accepted},
        {[](Published& p) { p.min_launcher = std::string(deployment::launcher_version) + "1"; }, incompatible},
        {[](Published& p) { p.min_launcher = "0..3"; }, "Неверная минимальная версия"},
        {[](Published& p) { p.min_launcher = "0.0.0.1"; }, "Неверная минимальная версия"},
        {[](Published& p) { p.format = 1; }, incompatible},
        {[](Published& p) { p.neoforge = "21.1.77"; }, incompatible},
        {[](Published& p) { p.files.clear(); }, incompatible},
        {[](Published& p) { fill_with_huge_mods(p, 513); }, incompatible},
        {[](Published& p) { fill_with_huge_mods(p, 8); }, accepted},
        {[](Published& p) { fill_with_huge_mods(p, 9); }, "Превышен размер модпака."},
        {[](Published& p) { p.files.push_back({.path = "start.sh", .side = distribution::Side::Server}); },
         "Манифест может управлять только"},
        {[](Published& p) { p.files[0].url = "/a.jar"; }, "Неверный URL"},
        {[](Published& p) { p.files[0].url = "https://cdn.modrinth.com/a.jar"; }, untrusted},
        {[](Published& p) { p.files[0].url += "?"; }, untrusted},
        {[](Published& p) { p.files[0].license.clear(); }, untrusted},
        {[](Published& p) { p.files[0].sha256.assign(64, 'A'); }, untrusted},
    };
    const auto sound = must(json::from_value<Published>(sandbox::Modpack::manifest(sandbox::Modpack::first_release())));
    for (const auto& test : cases) {
        Published published = sound;
        test.first(published);
        EXPECT_THAT(message_of(published.validate(must(Source::parse(deployment::manifest_url)))),
                    HasSubstr(test.second))
            << &test - cases;
    }
}

} // namespace
} // namespace game::pack
