#include "game/addon_formats/archive.h"

#include "base/json.h"
#include "base/text.h"
#include "game/addon_formats/files.h"
#include "game/addon_formats/mods_toml.h"
#include "game/addon_formats/names.h"
#include "game/addon_formats/zip_records.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace appearance::archive {

namespace text = base::text;
using game::invalid;
using game::Result;

namespace {

constexpr std::uint64_t min_archive_size = 22;
constexpr std::size_t max_path_size = 1024;
constexpr std::size_t max_path_components = 32;
constexpr std::uint64_t max_entry_size = 256 << 20;
constexpr std::uint64_t max_unpacked_size = 1 << 30;
constexpr std::uint64_t max_metadata_size = 256 << 10;
/// Far deeper than mods nest their libraries: seldom more than one level.
constexpr std::size_t max_jar_nesting = 8;
/// Where a mod names the JARs nested in it that the loader loads as well.
constexpr std::string_view jarjar_metadata = "META-INF/jarjar/metadata.json";
/// Of an entry's name in a message: both ends of a long one stay legible.
constexpr std::size_t max_shown_name = 80;
constexpr std::string_view auth_mod_refusal = "Tavrel Auth управляется лаунчером.";

constexpr std::uint32_t unix_folder = 0x4000;
constexpr std::uint32_t unix_file = 0x8000;

/// The file type bits of a Unix mode; zero when the entry does not tell its type.
std::uint32_t declared_type(const Entry& entry) {
    constexpr std::uint8_t made_on_dos = 0;
    constexpr std::uint8_t made_on_unix = 3;
    constexpr std::uint32_t dos_read_only = 0x01;
    constexpr std::uint32_t dos_folder = 0x10;

    const std::uint32_t unix_type = entry.attributes >> 16 & 0xF000;
    // Some tools that say an archive was made on MS-DOS still put the Unix mode in the upper half, and leave the
    // folder attribute out beside it.
    if (entry.origin == made_on_unix || (entry.origin == made_on_dos && unix_type != 0))
        return unix_type;
    // Java's tools leave the attributes of files and folders alike at zero.
    if (entry.origin != made_on_dos || entry.attributes == 0 || (entry.attributes & dos_read_only))
        return 0;
    return entry.attributes & dos_folder ? unix_folder : unix_file;
}

Result<void> check_type(const Entry& entry) {
    const std::uint32_t type = declared_type(entry);
    if ((type != 0 && type != (entry.is_folder() ? unix_folder : unix_file)) || (entry.is_folder() && entry.size != 0))
        return invalid("ZIP содержит ссылку или служебную запись.");
    return {};
}

/// A name in a legacy code page keeps its bytes: decoding them as UTF-8 would make different names equal.
std::string fold_case(std::string_view path) {
    return text::is_utf8(path) ? text::lower(path) : text::ascii_lower(path);
}

/// Finder's "Compress" puts an AppleDouble file of the Mac's own metadata beside each file and folder, as
/// "__MACOSX/<folder>/._<name>", and copies to other disks leave "._<name>" files. Neither the game nor its loaders
/// read them, so they tell nothing of an archive's layout.
bool is_apple_double(const std::vector<std::string_view>& components) {
    return components.front() == "__MACOSX" || components.back().starts_with("._");
}

/// Whether any reading of the escapes in a mod's metadata could name the auth mod.
bool escapes_may_name_auth_mod(std::string_view toml) {
    return escapes_may_spell(toml, "tavrel_auth") || escapes_may_spell(toml, "tavrel-auth");
}

std::unexpected<game::Error> brings_auth_mod() {
    return invalid("{}", auth_mod_refusal);
}

/// The paths of the JARs that a mod's "META-INF/jarjar/metadata.json" names, or nothing when it is not the list that
/// build tools write: {"jars":[{"identifier":…,"version":…,"path":"META-INF/jarjar/lib-1.0.jar"}]}.
std::optional<std::vector<std::string>> nested_jar_paths(std::string_view metadata) {
    const auto document = json::parse(metadata);
    if (!document || !document->as_object())
        return std::nullopt;
    const json::Value& jars = (*document)["jars"];
    if (jars.is_null())
        return std::vector<std::string>();
    if (!jars.as_array())
        return std::nullopt;
    std::vector<std::string> paths;
    for (const json::Value& jar : jars.items()) {
        const std::optional<std::string_view> path = jar["path"].as_string();
        if (!path)
            return std::nullopt;
        paths.emplace_back(*path);
    }
    return paths;
}

/// The name of the entry that `path` leads to as the loader's file system reads a path in an archive: from its root,
/// with empty and "." components dropped and each ".." taking the component before it away. Nothing for a path that
/// leads out of the archive.
std::optional<std::string> entry_name_of(std::string_view path) {
    std::vector<std::string_view> components;
    for (const std::string_view component : text::split(path, '/')) {
        if (component == "..") {
            if (components.empty())
                return std::nullopt;
            components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
    }
    std::string name;
    for (const std::string_view component : components)
        name.append(name.empty() ? "" : "/").append(component);
    return name;
}

/// Bytes in memory, which must outlive the result.
Bytes in_memory(std::string_view bytes) {
    return {bytes.size(), [bytes](std::uint64_t offset, std::size_t length) -> Result<std::string> {
                if (offset > bytes.size() || length > bytes.size() - offset)
                    return std::unexpected(std::make_error_code(std::errc::io_error));
                return std::string(bytes.substr(offset, length));
            }};
}

/// What the check of one archive shares with the checks of the JARs nested in it.
struct Budget {
    /// Of the entries of every archive, summed.
    std::uint64_t unpacked = 0;
    /// Of the nested JARs that are being read, each of which is held in memory meanwhile.
    std::uint64_t held = 0;
};

/// Counts a nested JAR as held while it is read.
class Held {
public:
    Held(Budget& budget, std::uint64_t size) : budget_(budget), size_(size) { budget_.held += size_; }
    ~Held() { budget_.held -= size_; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    Budget& budget_;
    std::uint64_t size_;
};

/// One pass over the entries of an archive, which ends in the verdict for its kind.
class Inspection {
public:
    Inspection(const Bytes& zip, Kind kind, Budget& budget, std::size_t depth = 0)
        : zip_(zip), kind_(kind), budget_(budget), depth_(depth) {}

    Result<Checked> run() {
        TRY(read());
        return verdict();
    }

    /// Every rule but the verdict for the kind, which a nested JAR, as often as not a library, need not meet.
    Result<void> read() {
        if (zip_.size == 0)
            return invalid("Файл пуст: возможно, он скачался не до конца.");
        if (zip_.size < min_archive_size || zip_.size > max_archive_size)
            return invalid("ZIP должен занимать до 256 МБ.");
        const std::vector<Entry> entries = TRY(read_directory(zip_));
        if (kind_ == Kind::Mod)
            TRY(find_nested_jars(entries));
        for (const Entry& entry : entries)
            TRY(inspect(entry));
        TRY(check_parents_are_folders());
        return {};
    }

private:
    Result<void> inspect(const Entry& entry) {
        if (!is_folder_.emplace(compared_path(entry), entry.is_folder()).second)
            return invalid("В ZIP есть повторяющиеся имена файлов.");
        TRY(check_type(entry));
        budget_.unpacked += entry.size;
        if (entry.size > max_entry_size || budget_.unpacked > max_unpacked_size)
            return invalid("ZIP превышает допустимый распакованный размер.");
        if (entry.is_folder())
            return {};
        TRY(read_content(entry));
        if (entry.size > 0)
            note_layout(entry.name);
        return {};
    }

    /// The game's class loader reads a JAR's names as they are, so an obfuscated mod holds a.class beside A.class. A
    /// pack's names are still matched regardless of case: unpacked onto the Mac's disk, as the game also loads packs,
    /// two such names would be one file.
    std::string compared_path(const Entry& entry) const {
        return kind_ == Kind::Mod ? std::string(entry.path()) : fold_case(entry.path());
    }

    Result<void> read_content(const Entry& entry) {
        if (kind_ == Kind::Mod && text::ascii_lower(entry.name).starts_with("dev/tavrel/auth/"))
            return brings_auth_mod();
        if (nested_jars_.contains(entry.name))
            return read_nested_jar(entry);
        if (kind_ == Kind::Mod && (entry.name == "META-INF/mods.toml" || entry.name == "META-INF/neoforge.mods.toml"))
            return read_mod_toml(entry);
        if (entry.name != "pack.mcmeta")
            return unpack(zip_, entry, [](std::string_view) {});
        pack_mcmeta_ = TRY(read_metadata(entry));
        return {};
    }

    Result<std::string> read_metadata(const Entry& entry) const {
        if (entry.size > max_metadata_size)
            return invalid("Слишком большой pack.mcmeta.");
        std::string content;
        TRY(unpack(zip_, entry, [&](std::string_view block) { content += block; }));
        return content;
    }

    Result<void> read_mod_toml(const Entry& entry) {
        const std::string toml = TRY(read_metadata(entry));
        if (!text::is_utf8(toml))
            return invalid("Неверный TOML мода.");
        if (is_auth_mod_name(toml))
            return brings_auth_mod();
        // The game decodes the escapes of a mod id, which the text above still holds.
        const std::optional<ModsToml> read = read_mods_toml(toml);
        if (read && std::ranges::any_of(read->mod_ids, is_auth_mod_name))
            return brings_auth_mod();
        // Where this reading gives up, the game's may go on: nested deeper than it goes, past a repeated key, or
        // through an escape whose digits only the game's reader takes. Which id that reader would decode is not
        // guessed: the document is refused when any reading of its escapes could name the auth mod. This reading
        // takes only the escapes that the game's reads alike, so where it succeeds its ids are the game's.
        if (!read && escapes_may_name_auth_mod(toml))
            return brings_auth_mod();
        // What the text test let through before still passes, a document that does not parse among them.
        has_mod_metadata_ |= (toml.contains("[[mods]]") && toml.contains("modId")) || (read && read->lists_mods);
        return {};
    }

    /// The loader loads the JARs that a mod's "META-INF/jarjar/metadata.json" names as well, at any depth, and keeps
    /// the newest of two mods with one id: each is read as a mod when the pass reaches it. A name that leads to no file
    /// of the archive is refused, as the loader would fail on it, or might find there what this reading does not.
    Result<void> find_nested_jars(const std::vector<Entry>& entries) {
        const auto metadata = std::ranges::find(entries, jarjar_metadata, &Entry::name);
        if (metadata == entries.end())
            return {};
        if (metadata->size > max_metadata_size)
            return invalid("Слишком большой META-INF/jarjar/metadata.json.");
        std::string content;
        TRY(unpack(zip_, *metadata, [&](std::string_view block) { content += block; }));
        if (is_auth_mod_name(content))
            return brings_auth_mod();
        const std::optional<std::vector<std::string>> paths = nested_jar_paths(content);
        if (!paths)
            return invalid("Неверный META-INF/jarjar/metadata.json.");
        std::set<std::string_view> files;
        for (const Entry& entry : entries)
            if (!entry.is_folder())
                files.insert(entry.name);
        for (const std::string& path : *paths) {
            const std::optional<std::string> name = entry_name_of(path);
            if (!name || !files.contains(*name))
                return invalid("В JAR не найден вложенный JAR, указанный в META-INF/jarjar/metadata.json.");
            nested_jars_.insert(*name);
        }
        return {};
    }

    /// A nested JAR is read from memory, with the limits of the archive that holds it, and those of all that hold it
    /// shared: together they unpack at most as much as one archive, and hold at most one entry's size in memory.
    Result<void> read_nested_jar(const Entry& entry) {
        if (depth_ == max_jar_nesting)
            return invalid("JAR вложены друг в друга слишком глубоко.");
        if (entry.size > max_entry_size - budget_.held)
            return invalid("ZIP превышает допустимый распакованный размер.");
        const Held held(budget_, entry.size);
        std::string jar;
        jar.reserve(entry.size);
        TRY(unpack(zip_, entry, [&](std::string_view block) { jar += block; }));
        const Bytes bytes = in_memory(jar);
        Result<void> read = Inspection(bytes, Kind::Mod, budget_, depth_ + 1).read();
        // The auth mod is refused alike wherever it lies; other refusals name the JAR that the player's archive holds.
        if (!read && depth_ == 0 && read.error().message != auth_mod_refusal)
            return game::fail(read.error().kind, "Вложенный JAR {}: {}",
                              text::shorten_middle(text::lossy_utf8(entry.name), max_shown_name), read.error().message);
        return read;
    }

    void note_layout(std::string_view path) {
        const auto components = text::split(path, '/');
        if (is_apple_double(components))
            return;
        has_assets_ |= components.size() > 2 && components[0] == "assets";
        if (!has_shader_extension(path))
            return;
        if (components.size() > 1 && components[0] == "shaders")
            shader_roots_.emplace();
        else if (components.size() > 2 && components[1] == "shaders")
            shader_roots_.emplace(components[0]);
    }

    Result<void> check_parents_are_folders() const {
        for (const auto& [path, _] : is_folder_) {
            for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
                const auto parent = is_folder_.find(std::string_view(path).substr(0, slash));
                if (parent != is_folder_.end() && !parent->second)
                    return invalid("В ZIP файл указан как папка.");
            }
        }
        return {};
    }

    Result<Checked> verdict() const {
        if (kind_ == Kind::ResourcePack)
            return resource_pack_verdict();
        // The shader loader takes a "shaders" folder at the root whatever lies beside it, a pack.mcmeta included.
        if (kind_ == Kind::ShaderPack && (shader_roots_.size() != 1 || (pack_mcmeta_ && !shader_roots_.contains(""))))
            return invalid("Выберите ZIP шейдера с одной папкой shaders и программами шейдера.");
        if (kind_ == Kind::Mod && !has_mod_metadata_)
            return invalid("В JAR не найдены метаданные мода NeoForge.");
        return Checked{};
    }

    Result<Checked> resource_pack_verdict() const {
        if (!shader_roots_.empty() || !has_assets_)
            return invalid("Выберите ZIP ресурспака с pack.mcmeta и assets в корне.");
        if (!pack_mcmeta_)
            return invalid("В корне ресурспака должен находиться pack.mcmeta.");
        const bool compatible = TRY(read_pack_mcmeta(*pack_mcmeta_));
        return Checked{compatible};
    }

    const Bytes& zip_;
    Kind kind_;
    Budget& budget_;
    /// 0 for the archive itself, 1 for a JAR nested in it, and so on.
    std::size_t depth_;
    /// By `compared_path`.
    std::map<std::string, bool, std::less<>> is_folder_;
    /// The names of the entries that the loader loads as JARs of their own.
    std::set<std::string, std::less<>> nested_jars_;
    std::optional<std::string> pack_mcmeta_;
    /// The folders that hold a "shaders" folder with programs; the archive itself is the empty name.
    std::set<std::string> shader_roots_;
    bool has_assets_ = false;
    bool has_mod_metadata_ = false;
};

Result<std::string> read_exactly(const base::Descriptor& file, std::uint64_t offset, std::size_t length) {
    TRY(file.seek(offset));
    std::string bytes(length, '\0');
    for (std::size_t filled = 0; filled < length;) {
        const std::string_view block = TRY(file.read(std::span(bytes).subspan(filled)));
        if (block.empty())
            return std::unexpected(std::make_error_code(std::errc::io_error));
        filled += block.size();
    }
    return bytes;
}

} // namespace

Result<Checked> validate_zip(const fs::path& path, Kind kind) {
    const base::Descriptor file = TRY(open_checked_file(path));
    const auto metadata = TRY(game::files::metadata(file));
    const auto read = [&](std::uint64_t offset, std::size_t length) { return read_exactly(file, offset, length); };
    Budget budget;
    return Inspection({metadata.size, read}, kind, budget).run();
}

Result<Checked> validate_zip_bytes(std::string_view bytes, Kind kind) {
    const Bytes zip = in_memory(bytes);
    Budget budget;
    return Inspection(zip, kind, budget).run();
}

Result<void> check_entry_path(std::string_view name) {
    const auto components = text::split(name, '/');
    if (name.empty() || name.size() > max_path_size || components.size() > max_path_components)
        return invalid("Недопустимый путь в ZIP.");
    for (const std::string_view component : components)
        TRY(check_file_name(component));
    return {};
}

bool has_shader_extension(std::string_view name) {
    constexpr std::array extensions{".vsh", ".fsh", ".gsh", ".tcs", ".tes", ".csh"};
    return std::ranges::any_of(extensions, [&](const char* extension) { return name.ends_with(extension); });
}

} // namespace appearance::archive
