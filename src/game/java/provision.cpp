#include "game/java/provision.h"

#include "base/deployment.h"
#include "base/text.h"
#include "game/files.h"
#include "game/java/managed.h"
#include "game/java/selection.h"

#include <fmt/format.h>

namespace game::java {

namespace {

constexpr std::uint64_t max_package_bytes = 1ULL << 31;

Result<fs::path> cached_package(const profile::Store& store, std::string_view sha256) {
    return files::safe_join(store.root(), fmt::format("cache/temurin21-{}.tar.gz", sha256));
}

/// The download hosts also serve everybody else's releases, so the address must be that of the vendor's own.
bool is_vendor_release(const base::Url& url) {
    const auto text = url.text();
    return text.starts_with(deployment::java_releases_url) && url.path().ends_with(".tar.gz") && !url.query() &&
           !url.fragment();
}

Result<std::string> package_text(const json::Value& package, std::string_view key) {
    const auto text = package[key].as_string();
    if (!text)
        return invalid("Некорректные метаданные Java 21.");
    return std::string(*text);
}

Result<download::Job> package_job(const profile::Store& store, const json::Value& package) {
    const auto digest = TRY(package_text(package, "checksum"));
    auto checksum = download::Checksum::sha256(base::text::ascii_lower(digest));
    TRY(checksum.validate());

    const auto link = TRY(package_text(package, "link"));
    const auto url = base::Url::parse(link);
    if (!url)
        return invalid("Некорректный адрес архива Java 21.");
    if (!is_vendor_release(*url))
        return invalid("Неожиданный источник Java 21.");

    const auto size = package["size"].as_unsigned().value_or(0);
    if (size == 0 || size > max_package_bytes)
        return invalid("Некорректный размер Java 21.");

    auto target = TRY(cached_package(store, checksum.text));
    return download::Job{
        .url = url->text(), .target = std::move(target), .checksum = std::move(checksum), .size = size};
}

Result<download::Job> ask_vendor(const profile::Store& store, const download::Downloader& downloader,
                                 const Cancel& cancel) {
    const auto url =
        fmt::format("{}?architecture=aarch64&image_type=jdk&os=mac&vendor=eclipse", deployment::java_api_url);
    const auto releases = TRY(downloader.fetch_json(url, cancel));
    for (const auto& release : releases.items())
        if (const auto& package = release["binary"]["package"]; !package.is_null())
            return package_job(store, package);
    return invalid("Adoptium не вернул JDK 21 для macOS ARM64.");
}

/// The cached package, open, when it is there and has the digest `sha256`.
Result<std::optional<base::Descriptor>> verified_cache(const profile::Store& store, const std::string& sha256,
                                                       const Cancel& cancel) {
    const auto package = TRY(cached_package(store, sha256));
    return download::Checksum::sha256(sha256).open_verified(package, cancel);
}

Result<std::optional<Runtime>> restore_runtime(const profile::Store& store, const Cancel& cancel,
                                               const download::ProgressCallback& progress) {
    const auto receipt = read_managed_receipt(store);
    if (!receipt)
        return std::nullopt;
    const auto sha256 = receipt->runtime.package_sha256.value_or("");
    const auto package = TRY(verified_cache(store, sha256, cancel));
    if (!package)
        return std::nullopt;
    progress({.title = "Восстановление Java 21 ARM64"});
    return TRY(unpack_managed(store, *package, sha256, cancel));
}

Result<Runtime> obtain_runtime(const profile::Store& store, const download::Downloader& downloader,
                               const Cancel& cancel, const download::ProgressCallback& progress) {
    if (auto restored = TRY(restore_runtime(store, cancel, progress)))
        return std::move(*restored);

    progress({.title = "Поиск Java 21 ARM64"});
    const auto job = TRY(ask_vendor(store, downloader, cancel));

    const std::string title = "Загрузка Java 21 ARM64";
    progress({.title = title});
    TRY(downloader.batch({job}, title, cancel, progress));

    progress({.title = "Распаковка Java 21 ARM64"});
    // Checked again through the descriptor that is unpacked, since the downloader checked the file by its path.
    const auto package = TRY(job.checksum.open_verified(job.target, cancel));
    if (!package)
        return fail(ErrorKind::Integrity, "Контрольная сумма файла не совпала: {}", job.target.filename().string());
    return unpack_managed(store, *package, job.checksum.text, cancel);
}

/// Says what went wrong with the runtime. Only a failure of the network is worth checking the connection for; a full
/// disk is told in the words, and with the kind, that it has everywhere else.
Error explained(Error cause) {
    if (cause.kind == ErrorKind::Cancelled || cause.kind == ErrorKind::NoSpace)
        return cause;
    // The cause is a sentence of its own; its full stop is the one that the wrapper puts after it.
    std::string_view reason = cause.message;
    if (reason.ends_with('.'))
        reason.remove_suffix(1);
    if (cause.kind == ErrorKind::Network)
        return {ErrorKind::Java, fmt::format("Не удалось автоматически подготовить Java 21 ARM64: {}. Проверьте "
                                             "подключение к интернету и повторите установку.",
                                             reason)};
    return {ErrorKind::Java, fmt::format("Не удалось автоматически подготовить Java 21 ARM64: {}.", reason)};
}

} // namespace

Result<Runtime> install_managed(const profile::Store& store, const download::Downloader& downloader,
                                const Cancel& cancel, const download::ProgressCallback& progress) {
    const auto profile = TRY(store.load());
    auto located = TRY(locate(store, profile, cancel));
    auto runtime = located ? std::move(*located) : obtain_runtime(store, downloader, cancel, progress);
    if (!runtime)
        return std::unexpected(explained(std::move(runtime).error()));
    TRY(persist(store, *runtime));
    remove_unused_runtimes(store);
    return runtime;
}

} // namespace game::java
