#include "game/addon_formats/archive.h"
#include "game/addon_formats/mods_toml.h"

#include "sandbox/archives.h"
#include "support/files.h"
#include "support/results.h"
#include "support/small_stack.h"

#include <fmt/format.h>

#include <set>

namespace game::addon_formats {
namespace {

using namespace support;
using sandbox::ArchiveEntry;
using sandbox::make_zip;
using testing::HasSubstr;
using Entries = std::vector<ArchiveEntry>;

const std::string accepted = message_of(game::Result<>());
const std::string bad_directory = "Повреждённый или неподдерживаемый каталог ZIP.";
const std::string too_small = "Файл слишком мал для ZIP: он повреждён или это не ZIP-архив.";
const ArchiveEntry mcmeta{"pack.mcmeta", R"({"pack":{"pack_format":34,"description":""}})"};
const ArchiveEntry texture{"assets/minecraft/a.png", "pixels"};
const ArchiveEntry mod_toml{"META-INF/neoforge.mods.toml", "[[mods]]\nmodId = \"x\""};

std::string verdict(std::string_view zip, Kind kind = Kind::ResourcePack, Bounds bounds = {}) {
    return message_of(validate_zip_bytes(zip, kind, bounds));
}

std::string resource_pack(Entries extra = {}) {
    extra.insert(extra.end(), {mcmeta, texture});
    return make_zip(extra);
}

/// Overwrites a little-endian field of the first record with this signature.
std::string patched(std::string zip, std::string_view signature, std::size_t offset, std::uint32_t value, int size) {
    const std::size_t record = zip.find(signature);
    for (int i = 0; i < size; ++i)
        zip.at(record + offset + i) = static_cast<char>(value >> 8 * i);
    return zip;
}

/// An AppleDouble file as macOS writes one for a file with extended attributes: the header with its magic number,
/// version, filler and two entries (the Finder's information and a resource fork), in 4 KiB.
std::string apple_double() {
    using namespace std::string_literals;
    std::string file = "\0\5\x16\7\0\2\0\0Mac OS X        \0\2"s + "\0\0\0\x09\0\0\0\x32\0\0\x0e\xb0"s +
                       "\0\0\0\2\0\0\x0e\xe2\0\0\1\x1e"s;
    file.resize(0xee2);
    file += "\0\0\1\0\0\0\1\0\0\0\0\0\0\0\0\x1e"s;
    file.resize(0xee2 + 0x100, '\0');
    file += "This resource fork intentionally left blank   ";
    file.resize(4096, '\0');
    return file;
}

/// The archive that Finder's "Compress" makes of these files: each file and folder gets its AppleDouble companion at
/// "__MACOSX/<folder>/._<name>".
Entries compressed_by_finder(const Entries& entries) {
    Entries zip;
    std::set<std::string> companion_folders;
    for (const ArchiveEntry& entry : entries) {
        zip.push_back(entry);
        const std::string path = entry.name.substr(0, entry.name.find_last_not_of('/') + 1);
        const std::size_t name = path.rfind('/') + 1;
        const std::string folder = "__MACOSX/" + path.substr(0, name);
        for (auto slash = folder.find('/'); slash != std::string::npos; slash = folder.find('/', slash + 1))
            if (companion_folders.insert(folder.substr(0, slash + 1)).second)
                zip.push_back({folder.substr(0, slash + 1)});
        zip.push_back({folder + "._" + path.substr(name), apple_double()});
    }
    return zip;
}

/// The JAR of an obfuscated mod, whose classes have one-letter names that may differ in letter case alone.
Entries obfuscated_mod() {
    using namespace std::string_literals;
    const std::string class_file = "\xca\xfe\xba\xbe\0\0\0\x41"s;
    return {{"META-INF/"},
            {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"},
            mod_toml,
            {"org/"},
            {"org/example/"},
            {"org/example/a/"},
            {"org/example/a/a.class", class_file + "lower"},
            {"org/example/a/A.class", class_file + "upper"},
            {"org/example/a/a/"},
            {"org/example/a/a/b.class", class_file + "inner"}};
}

/// The mods of a data pack that is published as a mod: an inline array, where hand-written files have [[mods]].
const std::string inline_mods =
    "modLoader = 'lowcodefml'\nloaderVersion = '[1,)'\nlicense = 'CC-BY-4.0'\n"
    "mods = [\n    { modId = 'tiny_dungeons', version = '1.2.0', displayName = 'Tiny Dungeons' },\n]\n";

ArchiveEntry mods_toml(std::string content) {
    return {"META-INF/neoforge.mods.toml", std::move(content)};
}

/// A line with a dotted key of `parts` parts, deeper than the check reads a document from 17 on; the game's reader
/// takes it.
std::string nested_key(int parts) {
    std::string key = "x";
    for (int i = 1; i < parts; ++i)
        key += ".a";
    return key + " = 1\n";
}

/// The metadata of a mod made from NeoForge's template, its placeholders filled in, with the comments that the template
/// leaves beside each line and a description that spans lines.
const std::string template_mods = R"toml(# The loader that reads this file.
modLoader="javafml" #mandatory
loaderVersion="[4,)" #mandatory
license="MIT"
#issueTrackerURL="https://example.invalid/issues" #optional

[[mods]] #mandatory
modId="lantern_paths" #mandatory
version="1.4.2" #mandatory
displayName="Lantern Paths" #mandatory
logoFile="lantern_paths.png" #optional
authors="Vera, Tom" #optional
description='''Lights the paths that players walk most.
Configure it in [config/lantern_paths.toml]: radius = 8, "brightness" = 0.75 # not a comment.'''

[[mixins]]
config="lantern_paths.mixins.json"

[[accessTransformers]]
file="META-INF/accesstransformer.cfg"

[[dependencies.lantern_paths]] #optional
    modId="neoforge" #mandatory
    type="required" #mandatory
    versionRange="[21.1.0,)" #mandatory
    ordering="NONE"
    side="BOTH"

[[dependencies.lantern_paths]]
    modId="minecraft"
    type="required"
    versionRange="[1.21.1,1.22)"
    ordering="NONE"
    side="BOTH"

[modproperties.lantern_paths]
    catalogue = { banner = "banner.png", background = { file = "bg.png", tint = [0.1, 0.2, 0.3] } }
)toml";

constexpr std::string_view local = "PK\3\4";
constexpr std::string_view central = "PK\1\2";
constexpr std::string_view end = "PK\5\6";

/// Sets the flags of every local and every central header.
std::string with_flags(std::string zip, std::uint16_t in_local_headers, std::uint16_t in_directory) {
    for (const auto& [signature, flags, offset] :
         {std::tuple(local, in_local_headers, 6), std::tuple(central, in_directory, 8)})
        for (auto at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1))
            zip.replace(at + offset, 2, {static_cast<char>(flags & 0xff), static_cast<char>(flags >> 8)});
    return zip;
}

TEST(Archive, KindsAreToldByTheirLayout) {
    const struct {
        Kind kind;
        Entries entries;
        std::string verdict;
    } cases[] = {
        {Kind::ResourcePack, {{"assets/"}, mcmeta, texture}, accepted},
        {Kind::ResourcePack, {mcmeta, {"assets/pack.png", "x"}}, "Выберите ZIP ресурспака"},
        {Kind::ResourcePack, {mcmeta, {"assets/minecraft/empty.png"}}, "Выберите ZIP ресурспака"},
        {Kind::ResourcePack, {mcmeta, texture, {"shaders/final.fsh", "x"}}, "Выберите ZIP ресурспака"},
        {Kind::ResourcePack, {texture, {"inner/pack.mcmeta", mcmeta.content}}, "должен находиться pack.mcmeta"},
        {Kind::ResourcePack, {texture, {"pack.mcmeta", std::string(262'145, ' ')}}, "Слишком большой pack.mcmeta."},
        {Kind::ResourcePack, compressed_by_finder({{"assets/"}, {"assets/minecraft/"}, texture, mcmeta}), accepted},
        {Kind::ResourcePack, {mcmeta, {"assets/minecraft/._a.png", apple_double()}}, "Выберите ZIP ресурспака"},
        {Kind::ShaderPack, {{"shaders/final.fsh", "x"}, {"shaders/world0/a.vsh", "x"}}, accepted},
        {Kind::ShaderPack, {{"Pack/shaders/final.fsh", "x"}}, accepted},
        {Kind::ShaderPack, {{"shaders/a.fsh", "x"}, {"Pack/shaders/a.fsh", "x"}}, "Выберите ZIP шейдера"},
        {Kind::ShaderPack, {{"shaders/FINAL.FSH", "x"}}, "Выберите ZIP шейдера"},
        {Kind::ShaderPack, {{"shaders/final.fsh", "x"}, mcmeta, {"LICENSE.txt", "x"}}, accepted},
        {Kind::ShaderPack, {{"Pack/shaders/final.fsh", "x"}, mcmeta}, "Выберите ZIP шейдера"},
        {Kind::ShaderPack, compressed_by_finder({{"shaders/"}, {"shaders/final.fsh", "x"}, {"readme.txt", "x"}}),
         accepted},
        {Kind::Mod, {mod_toml}, accepted},
        {Kind::Mod, compressed_by_finder({{"META-INF/"}, mod_toml}), accepted},
        {Kind::Mod, {{"META-INF/mods.toml", "modId"}}, "не найдены метаданные мода"},
        {Kind::Mod, {{"META-INF/mods.toml", "[[mods]] modId \xff"}}, "Неверный TOML мода."},
        {Kind::Mod,
         {{"META-INF/neoforge.mods.toml", std::string(262'145, ' ')}},
         "Слишком большой META-INF/neoforge.mods.toml."},
        {Kind::Mod, {{"META-INF/mods.toml", "[[mods]] modId = 'Tavrel_Auth'"}}, "управляется лаунчером"},
        {Kind::Mod, {mod_toml, {"dev/Tavrel/auth/A.class", "x"}}, "управляется лаунчером"},
        // The class loader reads a JAR's names as they are; a pack's are one file on the Mac's disk.
        {Kind::Mod, obfuscated_mod(), accepted},
        {Kind::Mod, {mod_toml, {"A", "x"}, {"a/b.class", "x"}}, accepted},
        {Kind::Mod, {mod_toml, {"a", "x"}, {"a/b.class", "x"}}, "В ZIP файл указан как папка."},
        {Kind::Mod, {mod_toml, {"a.class", "x"}, {"a.class", "y"}}, "Повторяющиеся имена или неверный каталог ZIP."},
        {Kind::ShaderPack, {{"shaders/a.fsh", "x"}, {"shaders/A.fsh", "x"}}, "В ZIP есть повторяющиеся имена файлов."},
        // The list of mods in any form that TOML has, and the text where the document does not parse.
        {Kind::Mod, {mods_toml(inline_mods)}, accepted},
        {Kind::Mod, {mods_toml("[[mods]]\nmodId = 'x'\nmodId = 'x'\n")}, accepted},
        {Kind::Mod, {mods_toml("mods = [ { modId = 'Tavrel_Auth', version = '1' }, ]")}, "управляется лаунчером"},
        {Kind::Mod, {mods_toml("modLoader = 'javafml'\n[[dependencies.x]]\nmodId = 'neoforge'\n")}, "не найдены"},
        {Kind::Mod, {mods_toml("\"mods\" = 'x'\nmodId = 'x'\n")}, "не найдены"},
        {Kind::Mod, {mods_toml("mods = []\nmodId = 'x'\n")}, "не найдены"},
        {Kind::Mod, {mods_toml("mods = [ { modId = 'x' }, { modId = 1 } ]")}, "не найдены"},
        {Kind::Mod, {mods_toml(template_mods)}, accepted},
        // The mod id as the game's reader decodes it, and where this reading gives up, the text decoded as it would.
        {Kind::Mod, {mods_toml("[[mods]]\nmodId = \"tavrel\\u005Fauth\"\n")}, "управляется лаунчером"},
        {Kind::Mod, {mods_toml(R"(mods = [ { modId = "tavrel\u005Fauth" } ])")}, "управляется лаунчером"},
        {Kind::Mod, {mods_toml(R"(mods = [ { modId = "\u0074avrel_auth" } ])")}, "управляется лаунчером"},
        {Kind::Mod,
         {mods_toml(R"(mods = [ { modId = "x" }, { "mod\u0049d" = "TAVREL\U0000005FAUTH" } ])")},
         "управляется лаунчером"},
        {Kind::Mod, {mods_toml("[[mods]]\nmodId = \"\"\"tavrel\\\n    _auth\"\"\"\n")}, "управляется лаунчером"},
        {Kind::Mod, {mods_toml(R"(mods = [ { modId = 'tavrel\u005Fauth' } ])")}, accepted},
        {Kind::Mod,
         {mods_toml("[[mods]]\nmodId = \"tavrel\\u005Fauth\"\nmodId = \"twice\"\n")},
         "управляется лаунчером"},
        {Kind::Mod, {mods_toml("[[mods]]\nmodId = \"tavrel\\x5fauth\"\n" + nested_key(17))}, "управляется лаунчером"},
        {Kind::Mod,
         {mods_toml("[[mods]]\nmodId = \"\"\"tavrel\\  \r\n\n  _auth\"\"\"\n" + nested_key(17))},
         "управляется лаунчером"},
        {Kind::Mod, {mods_toml("[[mods]]\nmodId = \"tavrel\\\\u005Fauth\"\n" + nested_key(17))}, accepted},
        // The id anywhere in the text, and spelt with a hyphen in an escape.
        {Kind::Mod, {mods_toml("[[mods]]\nmodId = 'x'\n# replaces tavrel_auth\n")}, "управляется лаунчером"},
        {Kind::Mod, {mods_toml("[[mods]]\nmodId = 'x'\ndescription = 'Tavrel-Auth'\n")}, "управляется лаунчером"},
        {Kind::Mod, {mods_toml("[[mods]]\nmodId = \"tavrel\\u002Dauth\"\n")}, "управляется лаунчером"},
    };
    for (const auto& test : cases)
        EXPECT_THAT(verdict(make_zip(test.entries), test.kind), HasSubstr(test.verdict)) << &test - cases;
}

/// The metadata of a mod that claims the id written as `id`, with a version above any that the launcher carries, as
/// the game keeps the newest of two mods with one id.
std::string claiming(std::string_view id, std::string_view rest = "") {
    return "modLoader = \"javafml\"\nloaderVersion = \"[4,)\"\nlicense = \"MIT\"\n\n[[mods]]\nmodId = " +
           std::string(id) + "\nversion = \"99.0.0\"\n" + std::string(rest);
}

TEST(Archive, TheAuthModIdIsFoundHoweverItsEscapesAreRead) {
    // The game's reader takes the digits of \u and \U as Java parses a number: with a leading "+", any Unicode decimal
    // digit and the fullwidth letters.
    const std::string refused = "Tavrel Auth управляется лаунчером.";
    const std::pair<std::string, std::string> cases[] = {
        {claiming(R"("tavrel\u+05Fauth")"), refused},
        {claiming(R"("tavrel\U+000005Fauth")"), refused},
        {claiming("\"tavrel\\u005Ｆauth\""), refused},
        {claiming("\"tavrel\\u٠٠٥Fauth\""), refused},
        {claiming(R"("""tavrel\u+05Fauth""")"), refused},
        {claiming("\"\"\"tavrel\\U٠٠٠٠٠٠٥Fauth\"\"\""), refused},
        {claiming("\"\"\"tavrel\\\n    \\u+05Fauth\"\"\""), refused},
        {claiming("\"\"\"tavrel\\\t\n  \\u+05Fauth\"\"\"", nested_key(17)), refused},
        {claiming(R"("TAVREL\u+02DAUTH")"), refused},
        {claiming(R"("\u+074\u0061vrel\u+05Fauth")"), refused},
        // An escape that the launcher cannot read as the game does may stand for any character.
        {claiming(R"("tavrel_\u+061uth")"), refused},
        // Escapes elsewhere, which no reader reads as the id.
        {claiming(R"("lantern_paths")", "description = \"\\u+0041 lamp\"\n"), accepted},
        {claiming(R"("tavrel\\u+05Fauth")", "description = \"\\u+0041\"\n"), accepted},
        {claiming(R"("tavrel\u+05F\U0001F600auth")"), accepted},
        // A description written in escapes alone, in a document that only the game's reader takes: the escapes of
        // four hexadecimal digits read the same in every reader.
        {claiming(R"("zhong_wen")", "description = \"\\u6a21\\u7ec4\\u4e2d\\u6587\\u6a21\\u7ec4\\u4e2d\\u6587\\u6a21"
                                    "\\u7ec4\\u4e2d\\u6587\"\ndescription = \"\"\n"),
         accepted},
    };
    for (const auto& [document, expected] : cases)
        EXPECT_EQ(verdict(make_zip({mods_toml(document)}), Kind::Mod), expected) << document;
}

/// "META-INF/jarjar/metadata.json" as the build tools write it, for JARs nested at these paths.
std::string jarjar_metadata(const std::vector<std::string>& paths) {
    std::string jars;
    for (const std::string& path : paths)
        jars += std::string(jars.empty() ? "" : ",") + R"({"identifier":{"group":"org.example","artifact":"lib"},)" +
                R"json("version":{"range":"[1,)","artifactVersion":"1.0"},"path":")json" + path +
                R"(","isObfuscated":false})";
    return R"({"jars":[)" + jars + "]}";
}

const std::string nested_path = "META-INF/jarjar/lib-1.0.jar";

/// A mod that carries `jar` at `path`, named in its metadata as `listed`.
Entries carrying(const std::string& jar, bool stored = false, const std::string& path = nested_path,
                 const std::string& listed = nested_path) {
    return {{"META-INF/"},
            mod_toml,
            {"META-INF/jarjar/metadata.json", jarjar_metadata({listed})},
            {.name = path, .content = jar, .stored = stored}};
}

TEST(Archive, TheAuthModNestedInAModIsRefused) {
    const std::string refused = "Tavrel Auth управляется лаунчером.";
    const std::string auth_mod = make_zip({mods_toml(claiming("\"tavrel_auth\"")), {"dev/tavrel/auth/Mod.class", "x"}});
    const std::string declares_auth = make_zip({mods_toml(claiming("\"tavrel_auth\""))});
    const std::string escaped_id = make_zip({mods_toml(claiming(R"("tavrel\u+05Fauth")"))});
    const std::string auth_classes = make_zip({{"dev/tavrel/auth/Mod.class", "x"}});
    const std::string library =
        make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"}, {"org/example/lib/Lib.class", "x"}});
    const std::string other_mod = make_zip({mods_toml(claiming("\"lantern_paths\"")), {"org/example/A.class", "x"}});
    const std::string own_name = "META-INF/jarjar/tavrel-auth-1.0.jar";
    const std::string not_found = "В JAR не найден вложенный JAR, указанный в META-INF/jarjar/metadata.json.";
    const std::string bad_metadata = "Неверный META-INF/jarjar/metadata.json.";
    const std::pair<Entries, std::string> cases[] = {
        {carrying(auth_mod), refused},
        {carrying(auth_mod, true), refused},
        {carrying(declares_auth), refused},
        {carrying(escaped_id, true), refused},
        {carrying(auth_classes), refused},
        {carrying(auth_mod, false, own_name, own_name), refused},
        {carrying(library, false, own_name, own_name), refused},
        {carrying(make_zip(carrying(declares_auth))), refused},
        {carrying(make_zip(carrying(auth_classes, true)), true), refused},
        // The loader finds a path as its file system reads it.
        {carrying(auth_mod, false, nested_path, "/" + nested_path), refused},
        {carrying(auth_mod, false, nested_path, "META-INF//jarjar/./lib-1.0.jar"), refused},
        {carrying(auth_mod, false, nested_path, "META-INF/jarjar/../jarjar/lib-1.0.jar"), refused},
        // Libraries and mods of other ids, as mods carry them every day.
        {carrying(library), accepted},
        {carrying(library, true), accepted},
        {carrying(other_mod), accepted},
        {carrying(make_zip(carrying(other_mod, true))), accepted},
        {{mod_toml,
          {"META-INF/jarjar/metadata.json",
           jarjar_metadata({"META-INF/jarjar/lib-1.0.jar", "META-INF/jarjar/other-2.1.jar"})},
          {"META-INF/jarjar/lib-1.0.jar", library},
          {"META-INF/jarjar/other-2.1.jar", other_mod}},
         accepted},
        {{mod_toml, {"META-INF/jarjar/metadata.json", R"({"jars":[]})"}}, accepted},
        // A JAR that no metadata names is never loaded.
        {{mod_toml, {"META-INF/jarjar/unlisted.jar", library}}, accepted},
        // What the loader would fail on, or read otherwise.
        {carrying(auth_mod, false, nested_path, "META-INF/jarjar/missing.jar"), not_found},
        {carrying(library, false, "META-INF/jarjar/Lib-1.0.jar"), not_found},
        {{mod_toml, {"META-INF/jarjar/metadata.json", jarjar_metadata({nested_path})}, {nested_path + "/"}}, not_found},
        {{mod_toml, {"META-INF/jarjar/metadata.json", R"({"jars":[{"path":1}]})"}}, bad_metadata},
        {{mod_toml, {"META-INF/jarjar/metadata.json", R"({"jars":[], "jars":[]})"}}, bad_metadata},
        {{mod_toml, {"META-INF/jarjar/metadata.json", "{\"jars\":[ // a comment\n]}"}}, bad_metadata},
        {{mod_toml, {"META-INF/jarjar/metadata.json", R"({"jars":[])" + std::string(262'133, ' ') + "}"}}, accepted},
        {{mod_toml, {"META-INF/jarjar/metadata.json", R"({"jars":[])" + std::string(262'134, ' ') + "}"}},
         "Слишком большой META-INF/jarjar/metadata.json."},
        {carrying("not a ZIP"), "Вложенный JAR META-INF/jarjar/lib-1.0.jar: " + too_small},
        {carrying(resource_pack() + "x"), "Вложенный JAR META-INF/jarjar/lib-1.0.jar: " + bad_directory},
        {carrying(make_zip(carrying("not a ZIP"))), "Вложенный JAR META-INF/jarjar/lib-1.0.jar: " + too_small},
    };
    for (const auto& test : cases)
        EXPECT_EQ(verdict(make_zip(test.first), Kind::Mod), test.second) << &test - cases;
    // A resource pack's JARs are never loaded.
    EXPECT_EQ(verdict(resource_pack(carrying(auth_mod))), accepted);
}

/// Folders as Maven's archiver writes them: made on Unix, with every type bit of the mode set.
constexpr std::uint32_t maven_folder = 0xFFFF0010;
constexpr std::uint32_t maven_folder_755 = 0170755U << 16 | 0x10;
constexpr std::uint8_t made_on_dos = 0;

/// A library as it is published, and as mods nest it: folders written by Maven's archiver beside entries of each origin
/// and type that the JARs which real mods nest hold, stored and deflated; `content` goes in among them.
Entries published_library(Entries content = {}) {
    Entries library = {
        {.name = "META-INF/", .attributes = maven_folder},
        {.name = "META-INF/MANIFEST.MF",
         .content = "Manifest-Version: 1.0\r\nCreated-By: Maven JAR Plugin 3.3.0\r\n\r\n"},
        {.name = "META-INF/maven/", .attributes = maven_folder_755},
        {.name = "META-INF/maven/org.example/", .attributes = maven_folder_755},
        {.name = "META-INF/maven/org.example/lib/", .attributes = maven_folder},
        {.name = "META-INF/maven/org.example/lib/pom.properties",
         .content = "artifactId=lib\ngroupId=org.example\nversion=2.0.0\n",
         .stored = true},
        {.name = "META-INF/maven/org.example/lib/pom.xml",
         .content = "<project><artifactId>lib</artifactId></project>"},
        {.name = "org/", .made_on = made_on_dos, .attributes = 0},
        {.name = "org/example/", .made_on = made_on_dos, .attributes = 0x10},
        {.name = "org/example/lib/", .attributes = 0},
        {.name = "org/example/lib/Lib.class",
         .content = "\xca\xfe\xba\xbe lib",
         .made_on = made_on_dos,
         .attributes = 0x20},
        {.name = "org/example/lib/Node.class", .content = "\xca\xfe\xba\xbe node", .stored = true},
        {.name = "org/example/lib/Edge.class", .content = "\xca\xfe\xba\xbe edge", .attributes = 0},
    };
    library.insert(library.end(), content.begin(), content.end());
    return library;
}

TEST(Archive, ANestedJarIsReadAsTheLoaderOpensIt) {
    // The loader opens a nested JAR through Java's zip file system, which takes a name that ends in "/" for a folder
    // and any other for a file, whatever the attributes say, and refuses to open an encrypted entry.
    const std::string refused = "Tavrel Auth управляется лаунчером.";
    const std::string library = make_zip(published_library());
    const std::string auth_mod = make_zip(published_library({mods_toml(claiming("\"tavrel_auth\""))}));
    const std::string auth_classes =
        make_zip(published_library({{.name = "dev/", .attributes = maven_folder},
                                    {.name = "dev/tavrel/", .attributes = maven_folder},
                                    {.name = "dev/tavrel/auth/", .attributes = maven_folder},
                                    {"dev/tavrel/auth/Mod.class", "x"}}));
    const auto one_entry = [](ArchiveEntry entry) { return make_zip({mod_toml, std::move(entry)}); };
    const std::string one_class = make_zip({mod_toml, {"org/example/A.class", "x"}});
    const std::string link_to_auth_mod =
        make_zip({{"META-INF/neoforge.mods.toml", claiming("\"tavrel_auth\""), ArchiveEntry::Type::Symlink}});
    const std::pair<std::string, std::string> cases[] = {
        {make_zip(carrying(library)), accepted},
        {make_zip(carrying(library, true)), accepted},
        {make_zip(carrying(make_zip(carrying(library, true)))), accepted},
        {make_zip(carrying(auth_mod)), refused},
        {make_zip(carrying(auth_mod, true)), refused},
        {make_zip(carrying(make_zip(carrying(auth_classes)), true)), refused},
        // What a file system on disk would make a link, a pipe or a folder typed as a file is a file to the loader.
        {make_zip(carrying(one_entry({"org/example/link", "../other", ArchiveEntry::Type::Symlink}))), accepted},
        {make_zip(carrying(one_entry({"org/example/pipe", "x", ArchiveEntry::Type::Fifo}))), accepted},
        {make_zip(carrying(one_entry({.name = "org/example/A.class", .content = "x", .attributes = 0040755U << 16}))),
         accepted},
        {make_zip(carrying(one_entry({.name = "org/", .content = "folder with data"}))), accepted},
        {make_zip(carrying(patched(one_class, central, 38, 0x0400, 4))), accepted},
        {make_zip(carrying(link_to_auth_mod)), refused},
        {make_zip(carrying(one_entry({"dev/tavrel/auth/Mod.class", "x", ArchiveEntry::Type::Symlink}))), refused},
        // Strong encryption without the flag of encryption leaves the data as it is; encryption it cannot open.
        {make_zip(carrying(with_flags(one_class, 0x0840, 0x0840))), accepted},
        {make_zip(carrying(with_flags(one_class, 0x0801, 0x0801))),
         "Вложенный JAR META-INF/jarjar/lib-1.0.jar: " + bad_directory},
        // The archive that the launcher puts in the game folder keeps the rules of what may be unpacked.
        {make_zip(published_library({mod_toml})), "ZIP содержит ссылку или служебную запись."},
        {one_entry({"org/example/link", "../other", ArchiveEntry::Type::Symlink}),
         "ZIP содержит ссылку или служебную запись."},
        {one_entry({.name = "org/", .content = "folder with data"}), "ZIP содержит ссылку или служебную запись."},
        {patched(one_class, central, 38, 0x0400, 4), bad_directory},
        {with_flags(one_class, 0x0840, 0x0840), bad_directory},
    };
    for (const auto& test : cases)
        EXPECT_EQ(verdict(test.first, Kind::Mod), test.second) << &test - cases;
}

TEST(Archive, NestedJarsUnpackWithinTheLimitOfTheOneArchive) {
    // Each archive unpacks less than 1 GiB, both together more: a nested JAR of 256 MiB unpacked, beside three entries
    // of as much.
    const sandbox::Deflated quarter = sandbox::deflated_zeros(256 << 20);
    Entries mod = carrying(make_zip({{.name = "data.bin", .deflated = quarter}}));
    for (const char* name : {"data/a.bin", "data/b.bin", "data/c.bin"})
        mod.push_back({.name = name, .deflated = quarter});
    EXPECT_EQ(verdict(make_zip(mod), Kind::Mod), "ZIP превышает допустимый распакованный размер.");
}

TEST(Archive, TheManifestIsReadWithinTheLimitsOfWhatIsUnpacked) {
    // Read ahead of the pass to tell a multi-release JAR, the manifest is held to its limits before any byte of it is
    // unpacked, and so the JAR is refused for its size before the pass meets its first entry, the auth mod's class:
    // for a manifest larger than any entry may be, and at a depth where what the JARs around it have unpacked leaves
    // no room for it.
    const std::string too_large = "ZIP превышает допустимый распакованный размер.";
    const ArchiveEntry auth_class{"dev/tavrel/auth/AuthMod.class", "x"};
    const sandbox::Deflated quarter = sandbox::deflated_zeros(256 << 20);
    const ArchiveEntry larger_than_any{.name = "META-INF/MANIFEST.MF",
                                       .deflated = sandbox::deflated_zeros((256 << 20) + 1)};
    EXPECT_EQ(verdict(make_zip({auth_class, mod_toml, larger_than_any}), Kind::Mod), too_large);
    const std::string jar = make_zip({auth_class, mod_toml, {.name = "META-INF/MANIFEST.MF", .deflated = quarter}});
    Entries mod = carrying(jar);
    for (const char* name : {"data/a.bin", "data/b.bin", "data/c.bin"})
        mod.insert(mod.end() - 1, {.name = name, .deflated = quarter});
    EXPECT_EQ(verdict(make_zip(mod), Kind::Mod), "Вложенный JAR " + nested_path + ": " + too_large);
}

TEST(Archive, NestedJarsParseAtMostSoMuchMetadata) {
    // Metadata that the game reads as a mod of another id, of the largest size, which mentions the auth mod in an
    // escape: each nested JAR's is parsed whole, and 32 of them, with the list that names them, pass what one check
    // parses. In a multi-release JAR, a versioned copy of each is parsed as well.
    std::string metadata = claiming(R"("lantern_paths")", "description = \"tavrel\\u005Fauth ");
    metadata += std::string(262'142 - metadata.size(), 'a') + "\"\n";
    const std::string jar = make_zip({mods_toml(metadata)});
    const std::string too_much = "Во вложенных JAR слишком много метаданных модов.";
    const struct {
        int count;
        bool versioned;
        std::string verdict;
    } cases[] = {
        {31, false, accepted},
        {32, false, "Вложенный JAR META-INF/jarjar/lib-31.jar: " + too_much},
        {15, true, accepted},
        {16, true, "Вложенный JAR META-INF/versions/17/META-INF/jarjar/lib-15.jar: " + too_much},
    };
    for (const auto& test : cases) {
        std::vector<std::string> paths;
        Entries mod = {mod_toml, {}, {"META-INF/MANIFEST.MF", "Multi-Release: true\r\n"}};
        for (int index = 0; index < test.count; ++index) {
            paths.push_back("META-INF/jarjar/lib-" + std::to_string(index) + ".jar");
            mod.push_back({paths.back(), jar});
            if (test.versioned)
                mod.push_back({"META-INF/versions/17/" + paths.back(), jar});
        }
        mod[1] = {"META-INF/jarjar/metadata.json", jarjar_metadata(paths)};
        EXPECT_EQ(verdict(make_zip(mod), Kind::Mod), test.verdict) << test.count;
    }
}

/// A JAR of `count` names of about 1 KB, and a stored entry of `filler` bytes.
std::string long_names(int count, std::size_t filler, Entries more = {}) {
    const std::string folders = std::string(250, 'a') + "/" + std::string(250, 'b') + "/" + std::string(250, 'c') + "/";
    Entries entries = {{.name = "filler.bin", .content = std::string(filler, '\0'), .stored = true}};
    for (int i = 0; i < count; ++i)
        entries.push_back({folders + std::to_string(i) + std::string(230, 'd') + ".class"});
    entries.insert(entries.end(), more.begin(), more.end());
    return make_zip(entries);
}

const std::string records_too_large =
    "Каталоги ZIP и вложенных в него JAR с именами их записей не умещаются в память, отведённую проверке.";
const std::string jars_too_large = "Вложенные JAR в распакованном виде не умещаются в память, отведённую проверке.";

TEST(Archive, NestedJarsAndTheNamesOfEveryOpenLevelShareOneBoundInMemory) {
    // A JAR nested in a JAR nested in the mod, each with 500 names of about 1 KB: with fillers of 1.5 MiB their bytes
    // are within a bound of 5.5 MiB, but not with the entries and names of both levels. Few enough names that every
    // one of them is checked quickly under the sanitizers too.
    const Bounds bounds{.held = 11 << 19};
    const std::pair<std::size_t, std::string> cases[] = {
        {3 << 18, accepted},
        {3 << 19, "Вложенный JAR " + nested_path + ": " + jars_too_large},
    };
    for (const auto& [filler, expected] : cases) {
        const std::string inner = long_names(500, filler);
        const std::string outer = long_names(500, filler, carrying(inner));
        ASSERT_LT(2 * outer.size(), bounds.held);
        EXPECT_EQ(verdict(make_zip(carrying(outer)), Kind::Mod, bounds), expected) << filler;
        EXPECT_EQ(verdict(make_zip(carrying(outer)), Kind::Mod), accepted) << filler;
    }
}

TEST(Archive, EachPartOfWhatIsHeldCountsAgainstTheBound) {
    // 1,000 names of about 1 KB: a directory of 1 MB with its records, which a pack holds a second time as it compares
    // them, lower-cased.
    Entries names = {mcmeta, texture};
    for (int i = 0; i < 1'000; ++i)
        names.push_back({"assets/" + std::string(250, 'b') + "/" + std::string(250, 'c') + "/" + std::string(250, 'e') +
                         "/" + std::to_string(i) + std::string(230, 'd') + ".png"});
    const std::string jar =
        make_zip(carrying(make_zip({{.name = "zeros.bin", .content = std::string(2 << 20, '\0'), .stored = true}})));
    const struct {
        std::string zip;
        Kind kind;
        std::uint64_t bound;
        std::string verdict;
    } cases[] = {
        {make_zip(names), Kind::ShaderPack, 1 << 20, records_too_large},
        {make_zip(names), Kind::Mod, 1'600'000, "В JAR не найдены метаданные мода NeoForge."},
        {make_zip(names), Kind::ResourcePack, 1'600'000, records_too_large},
        {make_zip(names), Kind::ResourcePack, 3 << 20, accepted},
        {jar, Kind::Mod, 2 << 20, jars_too_large},
        {jar, Kind::Mod, 3 << 20, accepted},
    };
    for (const auto& test : cases)
        EXPECT_EQ(verdict(test.zip, test.kind, {.held = test.bound}), test.verdict) << &test - cases;
}

/// The least bound of what one check may hold in memory at which it takes a mod.
std::uint64_t least_bound(const std::string& mod) {
    std::uint64_t refused = 0;
    std::uint64_t taken = 16 << 20;
    EXPECT_EQ(verdict(mod, Kind::Mod, {.held = taken}), accepted);
    while (taken - refused > 1) {
        const std::uint64_t bound = refused + (taken - refused) / 2;
        (verdict(mod, Kind::Mod, {.held = bound}) == accepted ? taken : refused) = bound;
    }
    return taken;
}

TEST(Archive, WhatTheSearchForNestedJarsHoldsCountsAgainstTheBound) {
    // A mod whose list names its nested JARs, each once, or the first of them again in place of each other, which the
    // mod still holds: a name is held as often as a list gives it, and of each name the search keeps whether it was
    // found, and of each JAR that it finds where it lies. The bound at which the check takes the mod grows by at least
    // the memory that each takes: the name's bytes, an index of four bytes, a bit.
    const std::string library = make_zip({{"org/example/lib/Lib.class", "x"}});
    // As short as a list may be: each JAR by its path alone.
    const auto listing = [](const std::vector<std::string>& paths) {
        std::string jars;
        for (const std::string& path : paths)
            jars += (jars.empty() ? "{\"path\":\"" : ",{\"path\":\"") + path + "\"}";
        return ArchiveEntry{"META-INF/jarjar/metadata.json", "{\"jars\":[" + jars + "]}"};
    };
    const auto mod = [&](std::uint64_t jars, bool each_once) {
        std::vector<std::string> paths;
        Entries entries = {mod_toml, {}};
        for (std::uint64_t index = 0; index < jars; ++index) {
            const std::string path = fmt::format("META-INF/jarjar/lib-{:04}.jar", index);
            paths.push_back(each_once ? path : paths.empty() ? path : paths.front());
            entries.push_back({path, library});
        }
        entries[1] = listing(paths);
        return make_zip(entries);
    };
    constexpr std::uint64_t jars = 300;
    const std::uint64_t named_once = least_bound(mod(jars, true));
    const std::uint64_t first_again = least_bound(mod(jars, false));
    EXPECT_GE(named_once - first_again, (jars - 1) * sizeof(std::uint32_t) + (jars - 1) / 8);
    // The same JAR named as often again, beside one named once.
    const std::uint64_t named_often =
        least_bound(make_zip({mod_toml, listing(std::vector(jars, nested_path)), {nested_path, library}}));
    const std::uint64_t named_one_time =
        least_bound(make_zip({mod_toml, listing({nested_path}), {nested_path, library}}));
    EXPECT_GE(named_often - named_one_time, (jars - 1) * nested_path.size());
}

TEST(Archive, VersionedEntriesOfAMultiReleaseJarCountAsJavaServesThem) {
    // Java serves META-INF/versions/<N>/<path> as <path> from version N on, where the manifest says so.
    const std::string refused = "Tavrel Auth управляется лаунчером.";
    const auto manifest = [](const std::string& attributes) {
        return ArchiveEntry{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n" + attributes + "\r\n"};
    };
    const ArchiveEntry multi_release = manifest("Multi-Release: true\r\n");
    const ArchiveEntry versioned_class{"META-INF/versions/17/dev/tavrel/auth/AuthMod.class", "x"};
    const ArchiveEntry versioned_toml{"META-INF/versions/17/META-INF/neoforge.mods.toml", claiming("\"tavrel_auth\"")};
    const std::string versioned_auth_mod = make_zip({multi_release, mod_toml, versioned_class});
    const std::pair<Entries, std::string> cases[] = {
        {{multi_release, mod_toml, versioned_class}, refused},
        {{multi_release, mod_toml, versioned_toml}, refused},
        {{manifest("multi-release: TRUE\r\n"), mod_toml, versioned_class}, refused},
        {{manifest("Created-By: 17\r\nMulti-Rel\r\n ease: true\r\n"), mod_toml, versioned_class}, refused},
        {{manifest("Multi-Release: true\n"), mod_toml, {"META-INF/versions/9/dev/Tavrel/Auth/A.class", "x"}}, refused},
        {{{"meta-inf/manifest.mf", "Multi-Release: true\r\n"}, mod_toml, versioned_class}, refused},
        {{multi_release, {"META-INF/versions/21/META-INF/mods.toml", "[[mods]]\nmodId = 'x'\n"}}, accepted},
        {carrying(versioned_auth_mod), refused},
        {carrying(make_zip(carrying(versioned_auth_mod, true))), refused},
        // Without the attribute, they are entries like any other.
        {{manifest(""), mod_toml, versioned_class}, accepted},
        {{manifest("Multi-Release: false\r\n"), mod_toml, versioned_class, versioned_toml}, accepted},
        {{manifest("X-Multi-Release: true\r\n"), mod_toml, versioned_class}, accepted},
        {carrying(make_zip({manifest(""), mod_toml, versioned_class})), accepted},
    };
    for (const auto& test : cases)
        EXPECT_EQ(verdict(make_zip(test.first), Kind::Mod), test.second) << &test - cases;
}

TEST(Archive, AJarWhoseReadersMayTakeDifferentManifestsIsRefusedAtEveryDepth) {
    // Java's readers look for the manifest by its name in any letter case, and each takes one file: the first
    // manifest's last line, unfinished, must not swallow the second's attribute, and no file is guessed at.
    const std::string two_manifests =
        "В JAR больше одного файла META-INF/MANIFEST.MF: программы, которые его читают, могут взять разные.";
    const std::string refused = "Tavrel Auth управляется лаунчером.";
    const ArchiveEntry versioned_class{"META-INF/versions/17/dev/tavrel/auth/AuthMod.class", "x"};
    const Entries unfinished_then_multi_release = {{"meta-inf/manifest.mf", "Manifest-Version: 1.0"},
                                                   {"META-INF/MANIFEST.MF", "Multi-Release: true"},
                                                   mod_toml,
                                                   versioned_class};
    const Entries harmless_pair = {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"},
                                   {"Meta-Inf/Manifest.mf", "Manifest-Version: 1.0\r\n\r\n"},
                                   mod_toml};
    // Java upper-cases the file's name, in which "ı", "ſ" and the ligature "ﬅ" become ASCII letters.
    const Entries spelt_otherwise = {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"},
                                     {"META-INF/manifeﬅ.mf", "Multi-Release: true\r\n"},
                                     mod_toml};
    const std::string nested = "Вложенный JAR " + nested_path + ": ";
    const std::pair<Entries, std::string> cases[] = {
        {unfinished_then_multi_release, two_manifests},
        {carrying(make_zip(unfinished_then_multi_release)), nested + two_manifests},
        {carrying(make_zip(carrying(make_zip(carrying(make_zip(unfinished_then_multi_release)))))),
         nested + two_manifests},
        {harmless_pair, two_manifests},
        {carrying(make_zip(harmless_pair)), nested + two_manifests},
        {spelt_otherwise, two_manifests},
        {{{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"}, {"META-INF/MANIFEST.MF.bak", "x"}, mod_toml},
         accepted},
        // Each file that Java may take for the manifest is read on its own, however it spells the name.
        {{{"META-INF/manıfeſt.mf", "Multi-Release: true"}, mod_toml, versioned_class}, refused},
        {{{"meta-inf/manifest.mf", "Manifest-Version: 1.0"}, mod_toml, versioned_class}, accepted},
        {{{"META-İNF/MANIFEST.MF", "Multi-Release: true"}, mod_toml, versioned_class}, accepted},
    };
    for (const auto& test : cases)
        EXPECT_EQ(verdict(make_zip(test.first), Kind::Mod), test.second) << &test - cases;
}

TEST(Archive, VersionedListsAndCopiesOfNestedJarsAreReadAsWell) {
    // A reader that serves versioned entries serves those under META-INF too: a list of nested JARs, or a JAR that a
    // list names, may be the versioned one.
    const std::string refused = "Tavrel Auth управляется лаунчером.";
    const ArchiveEntry multi_release{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMulti-Release: true\r\n\r\n"};
    const std::string auth_mod = make_zip({mods_toml(claiming("\"tavrel_auth\"")), {"dev/tavrel/auth/A.class", "x"}});
    const std::string library = make_zip({{"org/example/lib/Lib.class", "x"}});
    const std::string versioned_jar = "META-INF/versions/17/" + nested_path;
    const ArchiveEntry versioned_list{"META-INF/versions/17/META-INF/jarjar/metadata.json",
                                      jarjar_metadata({nested_path})};
    const auto with = [](Entries entries, const Entries& more) {
        entries.insert(entries.end(), more.begin(), more.end());
        return entries;
    };
    const Entries listed_in_versioned_list = {multi_release, mod_toml, versioned_list, {nested_path, auth_mod}};
    const Entries versioned_copy = with(carrying(library), {multi_release, {versioned_jar, auth_mod}});
    const Entries only_versioned_copy = {multi_release, mod_toml, versioned_list, {versioned_jar, auth_mod}};
    const Entries library_in_versioned_copy = with(carrying(library), {multi_release, {versioned_jar, library}});
    const std::pair<Entries, std::string> cases[] = {
        {listed_in_versioned_list, refused},
        {versioned_copy, refused},
        {only_versioned_copy, refused},
        {with(carrying(library),
              {multi_release,
               {"META-INF/versions/21/META-INF/jarjar/metadata.json", jarjar_metadata({"META-INF/jarjar/auth.jar"})},
               {"META-INF/jarjar/auth.jar", auth_mod}}),
         refused},
        {carrying(make_zip(listed_in_versioned_list)), refused},
        {carrying(make_zip(versioned_copy), true), refused},
        {carrying(make_zip(only_versioned_copy)), refused},
        {carrying(make_zip(carrying(make_zip(versioned_copy)))), refused},
        {library_in_versioned_copy, accepted},
        {{multi_release, mod_toml, versioned_list, {nested_path, library}}, accepted},
        {{multi_release, mod_toml, versioned_list, {versioned_jar, library}}, accepted},
        {carrying(make_zip(library_in_versioned_copy)), accepted},
        // Where the manifest does not say so, no reader serves them.
        {{mod_toml, versioned_list, {nested_path, auth_mod}}, accepted},
        {with(carrying(library), {{versioned_jar, auth_mod}}), accepted},
        {{multi_release, mod_toml, versioned_list, {"META-INF/versions/17/lib-1.0.jar", auth_mod}},
         "В JAR не найден вложенный JAR, указанный в META-INF/jarjar/metadata.json."},
    };
    for (const auto& test : cases)
        EXPECT_EQ(verdict(make_zip(test.first), Kind::Mod), test.second) << &test - cases;
}

TEST(Archive, AnArchiveThatJavasReadersMaySeeInTwoWaysIsRefused) {
    // An end record whose comment holds a whole archive and a byte after it: the check takes the first, and
    // Java's reader of archives, searching back from the end, the second.
    const std::string two_directories = "Вложенный JAR " + nested_path +
                                        ": В ZIP больше одного каталога: программы, которые его читают, могут увидеть "
                                        "в нём разные записи.";
    const std::string auth_mod = make_zip({mods_toml(claiming("\"tavrel_auth\"")), {"dev/tavrel/auth/A.class", "x"}});
    const auto commented = [](std::string zip, const std::string& comment) {
        const std::size_t record = zip.rfind(end);
        zip[record + 20] = static_cast<char>(comment.size() & 0xff);
        zip[record + 21] = static_cast<char>(comment.size() >> 8);
        return zip + comment;
    };
    const std::string harmless = make_zip({mod_toml});
    const std::pair<std::string, std::string> cases[] = {
        {commented(harmless, auth_mod + "x"), two_directories.substr(two_directories.find("В ZIP"))},
        {make_zip(carrying(commented(harmless, auth_mod + "x"))), two_directories},
        {make_zip(carrying(commented(make_zip({mod_toml}), make_zip({mod_toml}) + "x"))), two_directories},
        // A signature in a comment that describes no directory.
        {commented(harmless, std::string(end) + std::string(18, '\0') + "tail"), accepted},
        {commented(harmless, "x" + std::string(end) + "made by a tool"), accepted},
    };
    for (const auto& test : cases)
        EXPECT_EQ(verdict(test.first, Kind::Mod), test.second) << &test - cases;
}

TEST(Archive, JarsNestEightDeepOnASmallStack) {
    // A header of many parts takes the TOML reader deepest into the stack, below every nested JAR.
    std::string header = "[x";
    for (int i = 0; i < 2'000; ++i)
        header += ".a";
    std::string jar = make_zip({mods_toml("[[mods]]\nmodId = 'deep'\n" + header + "]\n")});
    const TempDir folder;
    for (int depth = 1; depth <= 9; ++depth) {
        write_file(folder / "outer.jar", make_zip(carrying(jar)));
        const std::string message =
            on_small_stack(512 << 10, [&] { return message_of(validate_zip(folder / "outer.jar", Kind::Mod)); });
        EXPECT_EQ(message, depth <= 8 ? accepted
                                      : "Вложенный JAR " + nested_path + ": JAR вложены друг в друга слишком глубоко.")
            << depth;
        jar = make_zip(carrying(jar, depth % 2 == 0));
    }
}

TEST(Archive, NoModMetadataOverflowsASmallStack) {
    const auto repeated = [](std::string_view part, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += part;
        return text;
    };
    const std::string listed = "mods = [ { modId = 'deep' } ]\n";
    const std::string table = "[[mods]]\nmodId = 'deep'\n";
    const std::pair<std::string, std::string> cases[] = {
        {listed + "x" + repeated(".a", 2'000) + " = 1\n", "не найдены метаданные мода"},
        {listed + "x" + repeated(".a", 40'000) + " = 1\n", "не найдены метаданные мода"},
        {listed + "x" + repeated(" . 'a'", 2'000) + " = 1\n", "не найдены метаданные мода"},
        {listed + "[x" + repeated(".a", 2'000) + "]\n", "не найдены метаданные мода"},
        {listed + "[[x" + repeated(".\"a\"", 2'000) + "]]\n", "не найдены метаданные мода"},
        {listed + "x = " + repeated("[", 250) + repeated("]", 250) + "\n", "не найдены метаданные мода"},
        {listed + "x = " + repeated("{ a = ", 250) + "1" + repeated(" }", 250) + "\n", "не найдены метаданные мода"},
        {listed + "x = [ " + repeated("{ a.b = [ ", 200) + "\n", "не найдены метаданные мода"},
        {table + "[x" + repeated(".a", 2'000) + "]\n", accepted},
        {listed + "[\n", "не найдены метаданные мода"},
        {listed + "[[ \n", "не найдены метаданные мода"},
        {listed + "[=]\n", "не найдены метаданные мода"},
        {"\uFEFF[\n" + table, accepted},
    };
    const TempDir folder;
    for (const auto& [document, expected] : cases) {
        write_file(folder / "deep.jar", make_zip({mods_toml(document)}));
        // The import runs on a thread of the add-on worker, which macOS gives 512 KiB.
        const std::string message =
            on_small_stack(512 << 10, [&] { return message_of(validate_zip(folder / "deep.jar", Kind::Mod)); });
        EXPECT_THAT(message, HasSubstr(expected)) << document.substr(0, 80);
    }
}

TEST(ModsToml, RealMetadataParsesAndNestingEndsSixteenDeep) {
    const auto ids = [](std::string_view document) -> std::optional<std::vector<std::string>> {
        if (const auto read = read_mods_toml(document))
            return read->mod_ids;
        return std::nullopt;
    };
    const auto nested = [](std::string_view open, int times, std::string_view close) {
        std::string document = "mods = [ { modId = 'x' } ]\nx = ";
        for (int i = 0; i < times; ++i)
            document += open;
        document += "1";
        for (int i = 0; i < times; ++i)
            document += close;
        return document + "\n";
    };
    using Ids = std::vector<std::string>;
    EXPECT_EQ(ids(template_mods), Ids{"lantern_paths"});
    EXPECT_EQ(ids(inline_mods), Ids{"tiny_dungeons"});
    EXPECT_EQ(ids("[[mods]]\nmodId = 'a'\n[[mods]]\nmodId = \"\\u0062\"\n"), (Ids{"a", "b"}));
    // A backslash at the end of a line takes the white space after it away, before any character.
    EXPECT_EQ(ids("[[mods]]\nmodId = 'a'\ndescription = \"\"\"Фонари \\\n    освещают\"\"\" # и дороги\n"), Ids{"a"});
    EXPECT_EQ(ids("[[mods]]\nmodId = \"\"\"a\\  \r\n\r\n  b\\\n\"\"\"\n"), Ids{"ab"});
    EXPECT_EQ(ids("[[mods]]\nmodId = \"\"\"a\\ b\"\"\"\n"), std::nullopt);
    EXPECT_EQ(ids("[[mods]]\nmodId = \"\"\"a\\ ж\"\"\"\n"), std::nullopt);
    EXPECT_EQ(ids("[[mods]]\nmodId = 'a'\nж = 1\n"), std::nullopt);
    // The value of x lies one level down, and an array's elements one below the array.
    EXPECT_EQ(ids(nested("[", 15, "]")), Ids{"x"});
    EXPECT_EQ(ids(nested("[", 16, "]")), std::nullopt);
    EXPECT_EQ(ids(nested("{ a = ", 15, " }")), Ids{"x"});
    EXPECT_EQ(ids(nested("{ a = ", 16, " }")), std::nullopt);
    EXPECT_EQ(ids("mods = [ { modId = 'x' } ]\n[a.b.c.d.e.f.g.h.i.j.k.l.m.n.o]\np = 1\n"), Ids{"x"});
    EXPECT_EQ(ids("mods = [ { modId = 'x' } ]\n[a.b.c.d.e.f.g.h.i.j.k.l.m.n.o]\np.q = 1\n"), std::nullopt);
    EXPECT_EQ(ids("mods = [ { modId = 'x' } ]\n[[a.b.c.d.e.f.g.h.i.j.k.l.m.n]]\np = 1\n"), Ids{"x"});
    EXPECT_EQ(ids("mods = [ { modId = 'x' } ]\n[[a.b.c.d.e.f.g.h.i.j.k.l.m.n.o]]\np = 1\n"), std::nullopt);
}

TEST(Archive, HostileEntriesAreRefused) {
    std::string deep = "x";
    for (int i = 0; i < 32; ++i)
        deep += "/x";
    const std::pair<Entries, std::string> cases[] = {
        {{{"../escape", "x"}}, "выходит за папку"},
        {{{"/absolute", "x"}}, "Недопустимое имя файла."},
        {{{std::string(256, 'n'), "x"}}, "Недопустимое имя файла."},
        {{{deep, "x"}}, "Недопустимый путь в ZIP."},
        {{texture}, "Повторяющиеся имена или неверный каталог ZIP."},
        {{{"Ж.txt", "x"}, {"ж.txt", "x"}}, "В ZIP есть повторяющиеся имена файлов."},
        {{{"Assets", "x"}}, "В ZIP файл указан как папка."},
        {{{"link", "/etc", ArchiveEntry::Type::Symlink}}, "ZIP содержит ссылку или служебную запись."},
        {{{"__MACOSX/._link", "/etc", ArchiveEntry::Type::Symlink}}, "ZIP содержит ссылку или служебную запись."},
        {{{.name = "bomb", .content = std::string(1 << 20, 0), .declared_size = 10}}, "Размер записи не совпадает"},
        {{{.name = "short", .content = "x", .declared_size = 2}}, "Размер записи не совпадает"},
        {{{.name = "huge", .content = "x", .declared_size = (256 << 20) + 1}}, "допустимый распакованный размер"},
    };
    for (const auto& [extra, message] : cases)
        EXPECT_THAT(verdict(resource_pack(extra)), HasSubstr(message)) << extra.front().name;
}

TEST(Archive, NamesInALegacyCodePageStayDistinct) {
    EXPECT_EQ(verdict(resource_pack({{"\xa0\xa1.txt", "x"}, {"\xa2\xa3.txt", "x"}})), accepted);
}

TEST(Archive, RecordsMustAgreeWithEachOther) {
    const std::string zip = resource_pack({{.name = "first", .content = "data", .stored = true}});
    const std::pair<const char*, std::string> cases[] = {
        {"byte appended", zip + "x"},
        {"byte prepended", "x" + zip},
        {"second disk", patched(zip, end, 4, 1, 2)},
        {"entry hidden", patched(patched(zip, end, 8, 2, 2), end, 10, 2, 2)},
        {"encrypted", patched(patched(zip, central, 8, 1, 2), local, 6, 1, 2)},
        {"unknown method", patched(patched(zip, central, 10, 12, 2), local, 8, 12, 2)},
        {"methods differ", patched(zip, local, 8, 8, 2)},
        {"names differ", patched(zip, local, 30, 'F', 1)},
        {"entries overlap", patched(zip, central, 20, 5, 4)},
        {"header outside", patched(zip, central, 42, 0xFFFFFFFF, 4)},
        {"reparse point", patched(zip, central, 39, 0x04, 1)},
    };
    ASSERT_EQ(verdict(zip), accepted);
    for (const auto& [name, broken] : cases)
        EXPECT_EQ(verdict(broken), bad_directory) << name;
    // The data of the last entry, stored, may not run on into the directory.
    std::string last_stored = make_zip({mcmeta, texture, {.name = "last", .content = "data", .stored = true}});
    const std::size_t last_header = last_stored.rfind(central);
    last_stored[last_header + 20] = 5;
    EXPECT_EQ(verdict(last_stored), bad_directory);
    EXPECT_EQ(verdict(patched(zip, end, 20, 7, 2) + "comment"), accepted);
}

TEST(Archive, OnlyTheUtf8FlagOfAnAsciiNameMayDifferBetweenHeaders) {
    // As a build tool streams a JAR: with data descriptors, and names marked as UTF-8 in the local headers alone.
    const auto jar = [](Entries entries) {
        for (ArchiveEntry& entry : entries)
            entry.streamed = true;
        return make_zip(entries);
    };
    const std::string ascii = jar({{"META-INF/"}, {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"}, mod_toml});
    const std::string cyrillic = jar({mod_toml, {"assets/x/lang/ру.json", "{}"}});
    const struct {
        const std::string& jar;
        std::uint16_t local_flags;
        std::uint16_t central_flags;
        std::string verdict;
    } cases[] = {
        {ascii, 0x0808, 0x0808, accepted},      {ascii, 0x0808, 0x0008, accepted},
        {ascii, 0x0008, 0x0808, accepted},      {cyrillic, 0x0808, 0x0008, bad_directory},
        {ascii, 0x0818, 0x0008, bad_directory}, {ascii, 0x0800, 0x0008, bad_directory},
    };
    for (const auto& test : cases)
        EXPECT_EQ(verdict(with_flags(test.jar, test.local_flags, test.central_flags), Kind::Mod), test.verdict)
            << &test - cases;
}

TEST(Archive, EveryEntryIsInflatedAndChecked) {
    const TempDir folder;
    const std::string content = sandbox::noise("entry", 200'000) + std::string(200'000, 'a');
    for (const bool stored : {true, false}) {
        std::string zip = resource_pack({{.name = "big.bin", .content = content, .stored = stored}});
        write_file(folder / "pack.zip", zip);
        EXPECT_EQ(must(validate_zip(folder / "pack.zip", Kind::ResourcePack)).format_compatible, true);

        zip[150'000] ^= 1;
        write_file(folder / "pack.zip", zip);
        EXPECT_TRUE(failed(validate_zip(folder / "pack.zip", Kind::ResourcePack), game::ErrorKind::Io));
    }
}

TEST(Archive, NoDamagedByteOrCutBreaksTheReader) {
    const std::string zip = resource_pack();
    for (std::size_t at = 0; at < zip.size(); ++at) {
        EXPECT_NE(verdict(zip.substr(0, at)), accepted);
        std::string damaged = zip;
        damaged[at] = static_cast<char>(~damaged[at]);
        EXPECT_NO_THROW(verdict(damaged)) << at;
    }
}

TEST(Archive, DosAttributesOrAUnixModeBesideThemTellTheType) {
    // The attributes of the first entry, a folder, in an archive whose headers say it was made on MS-DOS.
    const std::string jar = patched(make_zip({{"META-INF/"}, mod_toml}), central, 5, 0, 1);
    const std::pair<std::uint32_t, std::string> cases[] = {
        {0x00, accepted},
        {0x10, accepted},
        {0x20, "служебную запись"},
        // Some tools write a Unix mode beside the MS-DOS attributes, and the type is then in the mode.
        {0x41ff0000, accepted},
        {0x41ed0010, accepted},
        {0x81a40000, "служебную запись"},
        {0xa1ff0000, "служебную запись"},
        {0x61a40000, "служебную запись"},
        {0x01ff0010, accepted},
        {0x01ff0020, "служебную запись"},
    };
    for (const auto& [attributes, expected] : cases)
        EXPECT_THAT(verdict(patched(jar, central, 38, attributes, 4), Kind::Mod), HasSubstr(expected)) << attributes;
}

TEST(Archive, SizeIsBoundedBeforeAnythingIsRead) {
    const TempDir folder;
    write_file(folder / "a.zip", "");
    EXPECT_EQ(message_of(validate_zip(folder / "a.zip", Kind::Mod)), "Файл пуст: возможно, он скачался не до конца.");
    fs::resize_file(folder / "a.zip", 21);
    EXPECT_EQ(message_of(validate_zip(folder / "a.zip", Kind::Mod)), too_small);
    fs::resize_file(folder / "a.zip", max_archive_size);
    EXPECT_EQ(message_of(validate_zip(folder / "a.zip", Kind::Mod)), bad_directory);
    fs::resize_file(folder / "a.zip", max_archive_size + 1);
    EXPECT_EQ(message_of(validate_zip(folder / "a.zip", Kind::Mod)), "ZIP должен занимать до 256 МБ.");
}

TEST(PackMcmeta, TellsWhetherThisGameVersionIsSupported) {
    const std::pair<std::string, std::string> cases[] = {
        {R"("pack_format":34)", "yes"},
        {R"("pack_format":15)", "no"},
        {R"("pack_format":34,"supported_formats":[35,40])", "no"},
        {R"("pack_format":15,"supported_formats":34)", "yes"},
        {R"("pack_format":15,"supported_formats":{"min_inclusive":30,"max_inclusive":34})", "yes"},
        {R"("pack_format":34,"supported_formats":[40,30])", "неверный диапазон"},
        {R"("pack_format":34,"supported_formats":{"min_inclusive":30})", "неверный диапазон"},
        {R"("pack_format":34,"supported_formats":-1)", "неверный диапазон"},
        {R"("pack_format":34,"supported_formats":[15,18,20])", "yes"},
        {R"("pack_format":15,"supported_formats":[15,34,40])", "no"},
        {R"("pack_format":34.0)", "yes"},
        {R"("pack_format":15,"supported_formats":{"min_inclusive":15,"max_inclusive":75.0})", "yes"},
        {R"("pack_format":15,"supported_formats":[15,33.9])", "no"},
        {R"("pack_format":34,"supported_formats":[0.5,40])", "yes"},
        {R"("pack_format":15,"supported_formats":[0,99])", "yes"},
        {R"("pack_format":15,"supported_formats":{"min_inclusive":0,"max_inclusive":99})", "yes"},
        {R"("pack_format":15,"supported_formats":[0,20])", "no"},
        {R"("pack_format":15,"supported_formats":1)", "no"},
        {R"("pack_format":34,"supported_formats":0)", "неверный диапазон"},
        {R"("pack_format":34,"supported_formats":[0,0])", "неверный диапазон"},
        {R"("pack_format":34,"supported_formats":[-1,99])", "неверный диапазон"},
        {R"("pack_format":34,"supported_formats":{"min_inclusive":-0.5,"max_inclusive":99})", "неверный диапазон"},
        {R"("pack_format":0.5)", "допустимый pack_format"},
        {R"("pack_format":"34")", "допустимый pack_format"},
        {R"("pack_format":34,"description":1)", "отсутствует description"},
        {R"("pack_format":)", "Некорректные метаданные"},
    };
    for (const auto& [members, expected] : cases) {
        const auto result = read_pack_mcmeta("\uFEFF{\"pack\":{\"description\":[]," + members + "}}");
        EXPECT_THAT(result ? (*result ? "yes" : "no") : result.error().message, HasSubstr(expected)) << members;
    }
    EXPECT_THAT(message_of(read_pack_mcmeta("[]")), HasSubstr("отсутствует описание ресурспака"));
}

TEST(PackMcmeta, RawControlCharactersAreTakenInsideStringsAlone) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"{\"pack\":{\"pack_format\":34,\"description\":\"\u00a78Better Bars.\r\n\u00a76By: Ann\"}}", "yes"},
        {"{\"pack\":{\"pack_format\":34,\"description\":\"\0\x01\t\x1f\\\"\x7f\"}}"s, "yes"},
        {"{\"pack\":{\"pack_format\":34,\"description\":\"a\\\\\"}}", "yes"},
        {"{\"pack\":{\"pack_format\":34,\"description\":\"\"}}\r\n", "yes"},
        {"{\"pack\":{\"pack_format\":34,\"description\":\"\"},\x01\"x\":1}", "Некорректные метаданные"},
        {"{\"pack\":{\"pack_format\":34,\"description\":\"\"}} x", "Некорректные метаданные"},
        {"{\"pack\":{\"pack_format\":34,\"description\":\"\"}}\0"s, "Некорректные метаданные"},
        {"{\"pack\":{\"pack_format\":34,\"description\":\"\r\n", "Некорректные метаданные"},
        {"{\"pack\":{\"pack_format\":34,\"description\":\"\\\n\"}}", "Некорректные метаданные"},
    };
    for (const auto& [document, expected] : cases) {
        const auto result = read_pack_mcmeta(document);
        EXPECT_THAT(result ? (*result ? "yes" : "no") : result.error().message, HasSubstr(expected)) << document;
    }
}

} // namespace
} // namespace game::addon_formats
