#include "game/addon_formats/archive.h"

#include "base/json.h"
#include "base/text.h"
#include "game/addon_formats/escape_scan.h"
#include "game/addon_formats/files.h"
#include "game/addon_formats/mods_toml.h"
#include "game/addon_formats/names.h"
#include "game/addon_formats/zip_records.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

namespace game::addon_formats {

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
// Of what one check holds in memory at once, `max_held` counts, for each archive open, the records made of its central
// directory (its entries, their paths sorted, a pack's names as they are compared, the nested JARs its metadata names)
// beside the directory's bytes. Beyond it, the check holds only the one metadata document being read (256 KiB at most)
// with what its reader builds of it, a kept "pack.mcmeta", the set of names of the directory being read (30,000 at
// most) and buffers of fixed size.
/// Of what one check hands to the readers of TOML and JSON, its slowest part: they read some 10 MB a second at worst,
/// where inflating runs at hundreds. A nested JAR's TOML is parsed only where a reading of its escapes may name the
/// auth mod, so a real mod hands them little more than its own metadata and the lists of its nested JARs.
constexpr std::uint64_t max_parsed_metadata = 8 << 20;
/// Far deeper than mods nest their libraries: seldom more than one level.
constexpr std::size_t max_jar_nesting = 8;
/// Where a mod names the JARs nested in it that the loader loads as well.
constexpr std::string_view jarjar_metadata = "META-INF/jarjar/metadata.json";
/// Where the entries of a multi-release JAR lie that Java's readers serve in place of those at the root, from the
/// version of Java that the next component names.
constexpr std::string_view versioned_entries = "meta-inf/versions/";
/// Of an entry's name in a message: both ends of a long one stay legible.
constexpr std::size_t max_shown_name = 80;
constexpr std::array<std::string_view, 2> auth_mod_ids{"tavrel_auth", "tavrel-auth"};

constexpr std::uint32_t unix_folder = 0x4000;
constexpr std::uint32_t unix_file = 0x8000;

/// What a refusal is about. The auth mod is refused in the same words wherever it lies; any other refusal of a nested
/// JAR names the JAR of the player's archive that it lies in.
enum class Cause : std::uint8_t { Archive, AuthMod };

struct Refusal {
    game::Error error;
    Cause cause;

    // Implicit, so that TRY passes on the failures of the readers below.
    Refusal(game::Error error, Cause cause = Cause::Archive) : error(std::move(error)), cause(cause) {}
};

template <class T = void>
using Verdict = std::expected<T, Refusal>;

std::unexpected<Refusal> brings_auth_mod() {
    return std::unexpected(Refusal(game::Error::invalid("Tavrel Auth управляется лаунчером."), Cause::AuthMod));
}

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

/// Of what may be unpacked: each entry is what its name says, a plain file or an empty folder.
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

/// Whether any reading of the escapes in a mod's metadata, which is UTF-8, could name the auth mod.
bool escapes_may_name_auth_mod(std::string_view toml) {
    return escapes_may_spell_in_utf8(toml, auth_mod_ids);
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

/// Whether a JAR's manifest, handed over piece by piece, makes it a multi-release JAR to one of Java's readers: an
/// attribute "Multi-Release" of the value "true", in any letter case, as the zip file system reads the main section
/// with its lines unfolded and as the class loader's reader looks for it in the whole text.
class MultiReleaseManifest {
public:
    void take(std::string_view block) {
        for (const char c : block)
            take(c);
    }

    bool multi_release() {
        end_line();
        return multi_release_;
    }

private:
    void take(char c) {
        if (c == '\n' && std::exchange(previous_, c) == '\r')
            return;
        previous_ = c;
        if (c == '\r' || c == '\n') {
            line_broken_ = true;
            return;
        }
        if (std::exchange(line_broken_, false)) {
            // A line that begins with a space goes on with the one before.
            if (c == ' ')
                return;
            end_line();
        }
        if (line_.size() < max_kept)
            line_ += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }

    void end_line() {
        constexpr std::string_view attribute = "multi-release:";
        std::string_view line = line_;
        if (line.starts_with(attribute)) {
            line.remove_prefix(attribute.size());
            line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
            multi_release_ |= line.starts_with("true");
        }
        line_.clear();
    }

    /// Of each line: as much as tells the attribute.
    static constexpr std::size_t max_kept = 64;
    std::string line_;
    char previous_ = '\0';
    bool line_broken_ = false;
    bool multi_release_ = false;
};

/// Whether one of Java's readers may take the entry for the JAR's manifest, "META-INF/MANIFEST.MF": the folder's name
/// in any ASCII letter case, the file's as Java upper-cases it, where "ı" and "ſ" become "I" and "S", and the
/// ligatures "ﬅ" and "ﬆ" "ST".
bool may_be_manifest(std::string_view name) {
    constexpr std::string_view folder = "meta-inf/";
    if (text::ascii_lower(name.substr(0, folder.size())) != folder)
        return false;
    constexpr std::pair<std::string_view, std::string_view> upper_cased[] = {
        {"ı", "I"}, {"ſ", "S"}, {"ﬅ", "ST"}, {"ﬆ", "ST"}};
    std::string file;
    for (std::string_view rest = name.substr(folder.size()); !rest.empty();) {
        const auto special =
            std::ranges::find_if(upper_cased, [&](const auto& pair) { return rest.starts_with(pair.first); });
        if (special != std::end(upper_cased)) {
            file += special->second;
            rest.remove_prefix(special->first.size());
        } else {
            file +=
                rest.front() >= 'a' && rest.front() <= 'z' ? static_cast<char>(rest.front() - 'a' + 'A') : rest.front();
            rest.remove_prefix(1);
        }
    }
    return file == "MANIFEST.MF";
}

/// Bytes in memory, which must outlive the result.
Bytes in_memory(std::string_view bytes) {
    return {bytes.size(), [bytes](std::uint64_t offset, std::size_t length) -> Result<std::string> {
                if (offset > bytes.size() || length > bytes.size() - offset)
                    return std::unexpected(std::make_error_code(std::errc::io_error));
                return std::string(bytes.substr(offset, length));
            }};
}

/// What the check of one archive shares with the checks of the JARs nested in it: together they unpack at most as much
/// as one archive may, hold at most `max_held` in memory and parse at most `max_parsed_metadata`.
struct Budget {
    std::uint64_t max_held;
    /// The declared sizes of the entries of every archive, summed.
    std::uint64_t unpacked = 0;
    std::uint64_t held = 0;
    std::uint64_t parsed = 0;
};

/// Bytes counted as held in memory while it lives. This is where `max_held` is kept to: all that it counts, the check
/// counts here as it takes the memory, and each record of the size that it is known to have once it is made.
class Held {
public:
    explicit Held(Budget& budget) : budget_(budget) {}
    ~Held() { budget_.held -= size_; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    /// Fails with `refusal`, counting nothing, where `size` more would pass the bound.
    Result<void> add(std::uint64_t size, std::string_view refusal) {
        if (size > budget_.max_held - budget_.held)
            return std::unexpected(game::Error::invalid(std::string(refusal)));
        budget_.held += size;
        size_ += size;
        return {};
    }

private:
    Budget& budget_;
    std::uint64_t size_ = 0;
};

/// Of the memory that the records of the directories open at once take.
constexpr std::string_view records_too_large =
    "Каталоги ZIP и вложенных в него JAR с именами их записей не умещаются в память, отведённую проверке.";

/// Of a JAR that a mod's list of nested JARs names, and which the mod does not hold.
constexpr std::string_view nested_jar_not_found =
    "В JAR не найден вложенный JAR, указанный в META-INF/jarjar/metadata.json.";

/// An entry's path as the archive's kind compares it.
struct Path {
    std::string_view path;
    std::uint32_t index;
};

/// The folders that hold a "shaders" folder with programs, as far as a verdict tells them apart; the archive itself is
/// the empty name.
class ShaderRoots {
public:
    void add(std::string_view root) {
        if (!first_)
            first_ = root;
        else if (*first_ != root)
            several_ = true;
    }

    bool empty() const { return !first_; }

    /// The root, when there is exactly one.
    std::optional<std::string_view> only() const { return several_ ? std::nullopt : first_; }

private:
    std::optional<std::string_view> first_;
    bool several_ = false;
};

/// One pass over the entries of an archive, which ends in the verdict for its kind.
class Inspection {
public:
    Inspection(const Bytes& zip, Kind kind, Budget& budget, std::size_t depth = 0)
        : zip_(zip), kind_(kind), budget_(budget), depth_(depth), held_(budget) {}

    Verdict<Checked> run() {
        TRY(read());
        return verdict();
    }

    /// Every rule but the verdict for the kind, which a nested JAR, as often as not a library, need not meet.
    Verdict<void> read() {
        if (zip_.size == 0)
            return invalid("Файл пуст: возможно, он скачался не до конца.");
        if (zip_.size < min_archive_size)
            return invalid("Файл слишком мал для ZIP: он повреждён или это не ZIP-архив.");
        if (zip_.size > max_archive_size)
            return invalid("ZIP должен занимать до 256 МБ.");
        TRY(read_directory());
        TRY(sort_paths());
        if (kind_ == Kind::Mod) {
            TRY(read_manifests());
            TRY(find_nested_jars());
        }
        for (std::uint32_t index = 0; index < entries_.size(); ++index)
            TRY(inspect(index));
        TRY(check_parents_are_folders());
        return {};
    }

private:
    Reading reading() const { return depth_ == 0 ? Reading::AddOn : Reading::NestedJar; }

    Verdict<void> read_directory() {
        const Directory directory = TRY(locate_directory(zip_));
        TRY(held_.add(directory.size + directory.entries * (sizeof(Entry) + sizeof(Path)), records_too_large));
        headers_ = TRY(zip_.read(directory.offset, directory.size));
        entries_ = TRY(read_entries(zip_, directory, headers_, reading()));
        return {};
    }

    /// The game's class loader reads a JAR's names as they are, so an obfuscated mod holds a.class beside A.class. A
    /// pack's names are still matched regardless of case: unpacked onto the Mac's disk, as the game also loads packs,
    /// two such names would be one file.
    Verdict<void> sort_paths() {
        if (kind_ != Kind::Mod) {
            TRY(held_.add(entries_.size() * sizeof(std::string), records_too_large));
            folded_.reserve(entries_.size());
            for (const Entry& entry : entries_) {
                folded_.push_back(fold_case(entry.path()));
                TRY(held_.add(folded_.back().capacity(), records_too_large));
            }
        }
        paths_.reserve(entries_.size());
        for (std::uint32_t index = 0; index < entries_.size(); ++index)
            paths_.push_back({kind_ == Kind::Mod ? entries_[index].path() : std::string_view(folded_[index]), index});
        std::ranges::sort(paths_, {}, [](const Path& path) { return std::pair(path.path, path.index); });
        // Of each run of one path, the entry that comes second in the directory is the first that repeats it.
        for (auto run = paths_.begin(); run != paths_.end();) {
            const auto next =
                std::ranges::find_if(run, paths_.end(), [&](const Path& path) { return path.path != run->path; });
            if (next - run > 1)
                first_repeated_ = std::min(first_repeated_, std::next(run)->index);
            run = next;
        }
        return {};
    }

    /// The entries whose path is `path`, as the archive's kind compares it.
    std::span<const Path> entries_at(std::string_view path) const {
        const auto [first, last] = std::ranges::equal_range(paths_, path, {}, &Path::path);
        return {first, last};
    }

    Verdict<void> inspect(std::uint32_t index) {
        const Entry& entry = entries_[index];
        if (index == first_repeated_)
            return invalid("В ZIP есть повторяющиеся имена файлов.");
        if (reading() == Reading::AddOn)
            TRY(check_type(entry));
        budget_.unpacked += entry.size;
        if (entry.size > max_entry_size || budget_.unpacked > max_unpacked_size)
            return invalid("ZIP превышает допустимый распакованный размер.");
        if (entry.is_folder())
            return {};
        TRY(read_content(entry, index));
        if (kind_ != Kind::Mod && entry.size > 0)
            note_layout(entry.name);
        return {};
    }

    /// The name under which Java's readers serve an entry: in a multi-release JAR, that of a versioned entry is its
    /// path below the version's folder, whichever version it is.
    std::string_view served_name(std::string_view name) const {
        if (!multi_release_ ||
            !text::ascii_lower(name.substr(0, versioned_entries.size())).starts_with(versioned_entries))
            return name;
        const std::size_t slash = name.find('/', versioned_entries.size());
        return slash == std::string_view::npos || slash == versioned_entries.size() ? name : name.substr(slash + 1);
    }

    /// Whether the entry is, or is served as, the named one.
    bool serves(const Entry& entry, std::string_view name) const {
        return entry.name == name || served_name(entry.name) == name;
    }

    Verdict<void> read_content(const Entry& entry, std::uint32_t index) {
        const auto is_auth_class = [](std::string_view name) {
            return text::ascii_lower(name).starts_with("dev/tavrel/auth/");
        };
        if (kind_ == Kind::Mod && (is_auth_class(entry.name) || is_auth_class(served_name(entry.name))))
            return brings_auth_mod();
        if (std::ranges::binary_search(nested_jars_, index))
            return read_nested_jar(entry);
        if (kind_ == Kind::Mod && (serves(entry, "META-INF/mods.toml") || serves(entry, "META-INF/neoforge.mods.toml")))
            return read_mod_toml(entry);
        if (entry.name != "pack.mcmeta")
            return unpack(zip_, entry, [](std::string_view) {});
        pack_mcmeta_ = TRY(read_metadata(entry));
        return {};
    }

    Result<std::string> read_metadata(const Entry& entry) const {
        // Named as the archive holds it: pack.mcmeta, or a mod's mods.toml or neoforge.mods.toml.
        if (entry.size > max_metadata_size)
            return game::fail(game::ErrorKind::Invalid, "Слишком большой {}.",
                              text::shorten_middle(text::lossy_utf8(entry.name), max_shown_name));
        std::string content;
        content.reserve(entry.size);
        TRY(unpack(zip_, entry, [&](std::string_view block) { content += block; }));
        return content;
    }

    Verdict<void> count_parsed(std::size_t size) {
        budget_.parsed += size;
        if (budget_.parsed > max_parsed_metadata)
            return invalid("Во вложенных JAR слишком много метаданных модов.");
        return {};
    }

    Verdict<void> read_mod_toml(const Entry& entry) {
        const std::string toml = TRY(read_metadata(entry));
        if (!text::is_utf8(toml))
            return invalid("Неверный TOML мода.");
        // Its own text is one of the readings that the scan follows, so only a document that the scan finds may name
        // the auth mod has it in its text.
        const bool may_name_auth_mod = escapes_may_name_auth_mod(toml);
        if (may_name_auth_mod && is_auth_mod_name(toml))
            return brings_auth_mod();
        // Where no reading names the auth mod, all that is left to learn is whether the document lists mods, which
        // only the archive itself must do, and which its text may already tell.
        if (!may_name_auth_mod && depth_ > 0)
            return {};
        // What the text test let through before still passes, a document that does not parse among them.
        const bool lists_mods_as_text = toml.contains("[[mods]]") && toml.contains("modId");
        if (!may_name_auth_mod && lists_mods_as_text) {
            has_mod_metadata_ = true;
            return {};
        }
        TRY(count_parsed(toml.size()));
        // The game decodes the escapes of a mod id, which the text above still holds.
        const std::optional<ModsToml> read = read_mods_toml(toml);
        if (read && std::ranges::any_of(read->mod_ids, is_auth_mod_name))
            return brings_auth_mod();
        // Where this reading gives up, the game's may go on: nested deeper than it goes, past a repeated key, or
        // through an escape whose digits only the game's reader takes. Which id that reader would decode is not
        // guessed: the document is refused when any reading of its escapes could name the auth mod. This reading
        // takes only the escapes that the game's reads alike, so where it succeeds its ids are the game's.
        if (!read && may_name_auth_mod)
            return brings_auth_mod();
        has_mod_metadata_ |= lists_mods_as_text || (read && read->lists_mods);
        return {};
    }

    /// Java's readers find the manifest by its name in any letter case, and each takes one file, which the check does
    /// not guess: a JAR that holds more than one is refused. The manifest is read before the pass, and so within its
    /// limits of what is unpacked: ahead of them, not beside them.
    Verdict<void> read_manifests() {
        const auto manifests = std::ranges::count_if(
            entries_, [](const Entry& entry) { return !entry.is_folder() && may_be_manifest(entry.name); });
        if (manifests > 1)
            return invalid("В JAR больше одного файла META-INF/MANIFEST.MF: программы, которые его читают, могут взять "
                           "разные.");
        for (const Entry& entry : entries_) {
            if (entry.is_folder() || !may_be_manifest(entry.name))
                continue;
            if (entry.size > max_entry_size || budget_.unpacked + entry.size > max_unpacked_size)
                return invalid("ZIP превышает допустимый распакованный размер.");
            MultiReleaseManifest manifest;
            TRY(unpack(zip_, entry, [&](std::string_view block) { manifest.take(block); }));
            multi_release_ = manifest.multi_release();
        }
        return {};
    }

    /// The loader loads the JARs that a mod's "META-INF/jarjar/metadata.json" names as well, at any depth, and keeps
    /// the newest of two mods with one id: each is read as a mod when the pass reaches it. A name that leads to no file
    /// of the archive is refused, as the loader would fail on it, or might find there what this reading does not. In a
    /// multi-release JAR, a reader that serves versioned entries may take a versioned list in place of the plain one,
    /// and a versioned copy of a JAR in place of the JAR: every list is read, and every copy of each JAR they name.
    Verdict<void> find_nested_jars() {
        std::vector<std::string> named;
        Held held(budget_);
        for (const Entry& entry : entries_)
            if (!entry.is_folder() && serves(entry, jarjar_metadata))
                TRY(read_nested_jar_list(entry, named, held));
        if (named.empty())
            return {};
        std::ranges::sort(named);
        const auto [first, last] = std::ranges::unique(named);
        named.erase(first, last);
        std::vector<bool> found(named.size());
        TRY(held.add(named.size(), records_too_large));
        // Of the names, the one that the entry is, or is served as.
        const auto named_as = [&](const Entry& entry) -> std::optional<std::size_t> {
            if (entry.is_folder())
                return std::nullopt;
            for (const std::string_view name : {entry.name, served_name(entry.name)}) {
                const auto at = std::ranges::lower_bound(named, name);
                if (at != named.end() && *at == name)
                    return at - named.begin();
            }
            return std::nullopt;
        };
        const auto copies =
            std::ranges::count_if(entries_, [&](const Entry& entry) { return named_as(entry).has_value(); });
        TRY(held_.add(copies * sizeof(std::uint32_t), records_too_large));
        nested_jars_.reserve(copies);
        for (std::uint32_t index = 0; index < entries_.size(); ++index) {
            if (const std::optional<std::size_t> at = named_as(entries_[index])) {
                found[*at] = true;
                nested_jars_.push_back(index);
            }
        }
        if (std::ranges::find(found, false) != found.end())
            return invalid(nested_jar_not_found);
        return {};
    }

    /// Adds the names of the entries that a list of nested JARs names to `named`, counted in `held`.
    Verdict<void> read_nested_jar_list(const Entry& list, std::vector<std::string>& named, Held& held) {
        if (list.size > max_metadata_size)
            return invalid("Слишком большой META-INF/jarjar/metadata.json.");
        std::string content;
        content.reserve(list.size);
        TRY(unpack(zip_, list, [&](std::string_view block) { content += block; }));
        if (is_auth_mod_name(content))
            return brings_auth_mod();
        TRY(count_parsed(content.size()));
        const std::optional<std::vector<std::string>> paths = nested_jar_paths(content);
        if (!paths)
            return invalid("Неверный META-INF/jarjar/metadata.json.");
        named.reserve(named.size() + paths->size());
        for (const std::string& path : *paths) {
            std::optional<std::string> name = entry_name_of(path);
            if (!name)
                return invalid(nested_jar_not_found);
            TRY(held.add(sizeof(std::string) + name->capacity(), records_too_large));
            named.push_back(*std::move(name));
        }
        return {};
    }

    /// A nested JAR is read from memory, with the limits of the archive that holds it, and those of all that hold it
    /// shared.
    Verdict<void> read_nested_jar(const Entry& entry) {
        if (depth_ == max_jar_nesting)
            return invalid("JAR вложены друг в друга слишком глубоко.");
        Held held(budget_);
        TRY(held.add(entry.size, "Вложенные JAR в распакованном виде не умещаются в память, отведённую проверке."));
        std::string jar;
        jar.reserve(entry.size);
        TRY(unpack(zip_, entry, [&](std::string_view block) { jar += block; }));
        const Bytes bytes = in_memory(jar);
        Verdict<void> read = Inspection(bytes, Kind::Mod, budget_, depth_ + 1).read();
        // The auth mod is refused alike wherever it lies; other refusals name the JAR that the player's archive holds.
        if (!read && depth_ == 0 && read.error().cause != Cause::AuthMod) {
            const game::Error& error = read.error().error;
            return game::fail(error.kind, "Вложенный JAR {}: {}",
                              text::shorten_middle(text::lossy_utf8(entry.name), max_shown_name), error.message);
        }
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
            shader_roots_.add("");
        else if (components.size() > 2 && components[1] == "shaders")
            shader_roots_.add(components[0]);
    }

    Verdict<void> check_parents_are_folders() const {
        for (const Path& entry : paths_) {
            for (auto slash = entry.path.find('/'); slash != std::string_view::npos;
                 slash = entry.path.find('/', slash + 1)) {
                const auto parents = entries_at(entry.path.substr(0, slash));
                if (std::ranges::any_of(parents,
                                        [&](const Path& parent) { return !entries_[parent.index].is_folder(); }))
                    return invalid("В ZIP файл указан как папка.");
            }
        }
        return {};
    }

    Verdict<Checked> verdict() const {
        if (kind_ == Kind::ResourcePack)
            return resource_pack_verdict();
        // The shader loader takes a "shaders" folder at the root whatever lies beside it, a pack.mcmeta included.
        const std::optional<std::string_view> shader_root = shader_roots_.only();
        if (kind_ == Kind::ShaderPack && (!shader_root || (pack_mcmeta_ && !shader_root->empty())))
            return invalid("Выберите ZIP шейдера с одной папкой shaders и программами шейдера.");
        if (kind_ == Kind::Mod && !has_mod_metadata_)
            return invalid("В JAR не найдены метаданные мода NeoForge.");
        return Checked{};
    }

    Verdict<Checked> resource_pack_verdict() const {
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
    /// What this archive's records take.
    Held held_;
    /// The central directory, in which the entries' names lie.
    std::string headers_;
    std::vector<Entry> entries_;
    /// A pack's paths lower-cased, by entry.
    std::vector<std::string> folded_;
    /// In the order of their paths.
    std::vector<Path> paths_;
    /// Of the entry that `inspect` refuses as repeating the path of an entry before it.
    std::uint32_t first_repeated_ = std::numeric_limits<std::uint32_t>::max();
    /// The entries that the loader loads as JARs of their own, in order.
    std::vector<std::uint32_t> nested_jars_;
    std::optional<std::string> pack_mcmeta_;
    ShaderRoots shader_roots_;
    bool has_assets_ = false;
    bool has_mod_metadata_ = false;
    bool multi_release_ = false;
};

/// The check's verdict as the callers take it.
Result<Checked> judged(Verdict<Checked> verdict) {
    if (!verdict)
        return std::unexpected(std::move(verdict.error().error));
    return *verdict;
}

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

Result<Checked> validate_zip(const fs::path& path, Kind kind, Bounds bounds) {
    const base::Descriptor file = TRY(open_checked_file(path));
    const auto metadata = TRY(game::files::metadata(file));
    const auto read = [&](std::uint64_t offset, std::size_t length) { return read_exactly(file, offset, length); };
    Budget budget{.max_held = bounds.held};
    return judged(Inspection({metadata.size, read}, kind, budget).run());
}

Result<Checked> validate_zip_bytes(std::string_view bytes, Kind kind, Bounds bounds) {
    const Bytes zip = in_memory(bytes);
    Budget budget{.max_held = bounds.held};
    return judged(Inspection(zip, kind, budget).run());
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

} // namespace game::addon_formats
