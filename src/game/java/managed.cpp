#include "game/java/managed.h"

#include "base/text.h"
#include "game/files.h"
#include "game/java/archive.h"
#include "game/process/identity.h"
#include "game/profile/inventory.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::java {

namespace {

constexpr std::string_view runtimes_folder = "runtime";
constexpr std::string_view receipt_file = "runtime/selected.json";
const files::SavedRecord receipt_record(files::RecordFolder::Client, receipt_file);
constexpr std::string_view folder_prefix = "temurin21-";
constexpr std::string_view executable_suffix = "/Contents/Home/bin/java";
constexpr std::string_view staging_suffix = ".staging";

/// The name of a runtime's folder without the nonce that ends it.
std::string folder_stem(std::string_view package_sha256) {
    return fmt::format("{}{}-", folder_prefix, package_sha256.substr(0, 16));
}

/// Whether `name` is that of a runtime's folder, finished or still being unpacked: the prefix, 16 digits of the
/// package's digest, a dash and the nonce.
bool is_runtime_folder(std::string_view name) {
    if (name.ends_with(staging_suffix))
        name.remove_suffix(staging_suffix.size());
    if (!name.starts_with(folder_prefix))
        return false;
    name.remove_prefix(folder_prefix.size());
    return name.size() == 33 && base::text::is_hex(name.substr(0, 16), 16) && name[16] == '-' &&
           base::text::is_hex(name.substr(17), 16);
}

/// A path that reaches the folder through a link counts too.
std::optional<std::string> path_in_runtimes(const profile::Store& store, const fs::path& java) {
    const auto runtimes = store.root() / runtimes_folder;
    if (auto relative = files::path_below(runtimes, java))
        return relative;
    const auto real_runtimes = files::canonical_path(runtimes);
    const auto real_java = files::canonical_path(java);
    return real_runtimes && real_java ? files::path_below(*real_runtimes, *real_java) : std::nullopt;
}

struct ManagedPaths {
    fs::path folder;
    /// Relative to `folder`.
    std::string executable;
};

Result<ManagedPaths> managed_paths(const profile::Store& store, const Runtime& runtime) {
    const auto runtimes = TRY(files::safe_join(store.root(), runtimes_folder));
    const auto relative = path_in_runtimes(store, runtime.java);
    if (!relative)
        return invalid("Путь управляемой Java 21 вне папки клиента.");

    const auto name = base::text::split(*relative, '/').front();
    const auto stem = folder_stem(runtime.package_sha256.value_or(""));
    if (!name.starts_with(stem) || !base::text::is_hex(name.substr(stem.size()), 16))
        return invalid("Некорректная папка управляемой Java 21.");

    auto executable = relative->substr(std::min(name.size() + 1, relative->size()));
    if (!executable.starts_with("jdk-") || !executable.ends_with(executable_suffix) ||
        std::ranges::count(executable, '/') != 4)
        return invalid("Некорректный путь управляемой Java 21.");

    auto folder = TRY(files::safe_join(runtimes, name));
    return ManagedPaths{std::move(folder), std::move(executable)};
}

/// Relative to `unpacked`.
Result<std::string> find_executable(const fs::path& unpacked) {
    const auto entries = TRY(files::list_folder(unpacked));
    for (const auto& entry : entries)
        if (auto executable = entry.filename().string().append(executable_suffix);
            files::is_file(unpacked / executable))
            return executable;
    return invalid("В архиве не найдена Java 21 ARM64.");
}

Result<Runtime> unpack_through(const fs::path& staging, const fs::path& folder, const profile::Store& store,
                               const base::Descriptor& package, const std::string& package_sha256,
                               const Cancel& cancel) {
    auto inventory = TRY(extract_archive(package, staging, cancel));
    const auto executable = TRY(find_executable(staging));
    auto runtime = TRY(check_candidate(store, "private-staging", staging / executable, cancel));
    TRY(cancel.check());
    TRY(files::rename_over(staging, folder));
    runtime.java = folder / executable;
    runtime.package_sha256 = package_sha256;
    TRY(files::write_json(receipt_record.in(store.root()), ManagedRuntime{runtime, std::move(inventory)}));
    return runtime;
}

} // namespace

std::optional<ManagedRuntime> read_managed_receipt(const profile::Store& store) {
    const auto path = files::safe_join(store.root(), receipt_file);
    if (!path)
        return std::nullopt;
    auto receipt = files::read_json_limited<ManagedRuntime>(*path);
    if (!receipt || receipt->runtime.format != 1 ||
        !base::text::is_hex(receipt->runtime.package_sha256.value_or(""), 64))
        return std::nullopt;
    return std::move(*receipt);
}

bool is_managed_candidate(const profile::Store& store, const fs::path& java) {
    const auto relative = path_in_runtimes(store, java);
    return relative && base::text::ascii_lower(*relative).starts_with(folder_prefix);
}

Result<Runtime> verify_managed(const profile::Store& store, const ManagedRuntime& receipt, const Cancel& cancel) {
    const auto paths = TRY(managed_paths(store, receipt.runtime));
    if (receipt.files.empty())
        return invalid("Нет списка файлов управляемой Java 21.");
    if (std::ranges::find(receipt.files, paths.executable, &profile::ManagedFile::path) == receipt.files.end())
        return invalid("Java 21 отсутствует в списке проверяемых файлов.");
    TRY(profile::verify_inventory(paths.folder, receipt.files, cancel));

    auto runtime = TRY(check_candidate(store, "private-runtime", paths.folder / paths.executable, cancel));
    runtime.package_sha256 = receipt.runtime.package_sha256;
    return runtime;
}

Result<Runtime> unpack_managed(const profile::Store& store, const base::Descriptor& package,
                               const std::string& package_sha256, const Cancel& cancel) {
    const auto runtimes = TRY(files::safe_join(store.root(), runtimes_folder));
    const auto nonce = TRY(files::nonce());
    const auto folder = runtimes / (folder_stem(package_sha256) + nonce);
    const fs::path staging = folder.string() + std::string(staging_suffix);
    TRY(files::create_folders(runtimes));
    TRY(files::create_owned_folder(staging));

    auto runtime = unpack_through(staging, folder, store, package, package_sha256, cancel);
    if (!runtime) {
        std::ignore = files::remove_tree(staging);
        std::ignore = files::remove_tree(folder);
    }
    return runtime;
}

void remove_unused_runtimes(const profile::Store& store) {
    const auto receipt = read_managed_receipt(store);
    if (!receipt)
        return;
    const auto named = managed_paths(store, receipt->runtime);
    if (!named)
        return;
    // A game holds the install lock, so none should run now; one that let go of it may still be using a runtime.
    if (const auto running = process::attached(store.root()); !running || *running)
        return;
    const auto runtimes = files::list_folder(named->folder.parent_path());
    if (!runtimes)
        return;
    for (const auto& entry : *runtimes) {
        const auto name = entry.filename().string();
        if (entry.filename() == named->folder.filename() || !is_runtime_folder(name))
            continue;
        // A link of that name is not a folder of ours, whatever it leads to.
        if (const auto found = files::link_metadata(entry); found && *found && (*found)->is_folder())
            std::ignore = files::remove_tree(entry);
    }
}

} // namespace game::java
