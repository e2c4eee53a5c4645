#include "controller/run_operation.h"

#include "controller/play.h"
#include "controller/progress_text.h"
#include "controller/reconcile_appearance.h"
#include "game/client_defaults/seed.h"
#include "game/diagnostics.h"
#include "game/distribution/published.h"
#include "game/distribution/sync.h"
#include "game/install/check.h"
#include "game/install/manager.h"
#include "game/install/pipeline.h"
#include "game/java/managed.h"
#include "game/java/selection.h"
#include "game/pack/apply.h"
#include "game/pack/records.h"
#include "game/process/identity.h"
#include "game/shell.h"

#include <fmt/format.h>

namespace game::controller {
namespace {

using Kind = Operation::Kind;
using profile::Store;

Result<void> select_root(const fs::path& root, Context& context) {
    TRY(Store::select_location(root));
    context.store = Store(root);
    context.available_update.reset();
    context.root_changed = true;
    return {};
}

Result<java::Runtime> check_manual_java(const Store& store, const fs::path& path, const Cancel& cancel) {
    if (!java::is_managed_candidate(store, path))
        return java::check_candidate(store, "manual", path, cancel);
    const auto receipt = java::read_managed_receipt(store);
    if (!receipt || !java::equivalent_path(receipt->runtime.java, path))
        return fail(ErrorKind::Java, "Повреждены сведения об управляемой Java 21.");
    return java::verify_managed(store, *receipt, cancel);
}

Result<void> apply_folder(const Operation& operation, Context& context, const Cancel& cancel) {
    if (!operation.folder.is_absolute())
        return invalid("Укажите полный путь папки клиента.");
    const Store store(operation.folder);
    const auto lock = TRY(install::lock(store));
    diagnostics::record(store, "operation.apply", json::Object{{"manual_java", json::to_value(operation.java)}});
    if (operation.java) {
        const auto runtime = TRY(check_manual_java(store, *operation.java, cancel));
        TRY(store.set_java_choice(runtime.java, profile::Preference::Set));
        java::log_selection(store, runtime);
    } else {
        TRY(java::find(store, java::Search::SystemFirst, cancel));
    }
    return select_root(operation.folder, context);
}

/// The longest that a game which has been seen ending may go on holding the install lock.
constexpr std::chrono::seconds game_ending{15};

/// A game is seen ending once its first thread has, but it holds the install lock until its last thread has ended
/// too, and so does anything that it started with the lock's descriptor. Returns once the lock is free, or once that
/// has taken too long: the operation that follows then tells of a lock that is taken.
Result<void> wait_for_the_lock_of_an_ending_game(const Store& store, const Cancel& cancel) {
    const auto until = std::chrono::steady_clock::now() + game_ending;
    for (auto lock = install::lock(store); !lock && lock.error().kind == ErrorKind::Busy; lock = install::lock(store)) {
        if (std::chrono::steady_clock::now() >= until)
            break;
        TRY(cancel.sleep(std::chrono::milliseconds(100)));
    }
    return {};
}

/// A game started by an earlier launcher holds the install lock, so nothing can be done until it ends.
Result<void> wait_for_running_game(const Store& store, const Cancel& cancel,
                                   const download::ProgressCallback& progress) {
    const auto running = TRY(process::attached(store.root()));
    if (!running)
        return {};
    progress({.title = "Minecraft уже работает", .detail = fmt::format("PID {}", running->pid)});
    while (running->alive())
        TRY(cancel.sleep(std::chrono::seconds(1)));
    return wait_for_the_lock_of_an_ending_game(store, cancel);
}

std::string pack_label(const std::optional<pack::Receipt>& receipt) {
    return receipt ? fmt::format("Сборка {} · ", receipt->manifest.version) : "";
}

/// One operation on a client folder that is settled.
struct Run {
    const Operation& operation;
    Context& context;
    const install::Manager& manager;
    const std::optional<distribution::Source>& source;
    const Cancel& cancel;
    const download::ProgressCallback& progress;

    Result<Outcome> perform() {
        switch (operation.kind) {
        case Kind::Boot:
            return boot();
        case Kind::PackPoll:
        case Kind::Apply:
            return poll();
        case Kind::Install:
        case Kind::InstallAt:
            return install();
        case Kind::Verify:
            return verify();
        case Kind::Repair:
            return repair();
        case Kind::Updates:
            return updates();
        case Kind::Update:
            return update();
        case Kind::Play:
            return play();
        case Kind::FindJava:
            return find_java();
        case Kind::GameFolder:
            return open_folder(manager.game_dir());
        case Kind::Logs:
            return open_folder(manager.logs_dir());
        case Kind::Clean:
            return clean();
        }
        std::unreachable();
    }

    Result<Outcome> boot() {
        const auto profile = TRY(manager.load());
        if (!profile.installation || unfinished(profile))
            TRY(locked_java_search(java::Search::SavedFirst));
        return poll();
    }

    Result<Outcome> poll() {
        const auto message = TRY(sync({.force_check = true}));
        if (source)
            TRY(reconcile_appearance(manager, cancel));
        return summary(message, message);
    }

    Result<Outcome> install() {
        TRY(install_client());
        const auto message = TRY(sync({.allow_install = true, .force_check = true}));
        TRY(install::check_files(manager, cancel, progress));
        TRY(reconcile_appearance(manager, cancel));
        client_defaults::seed_client_defaults(manager);
        return summary(message, message);
    }

    Result<void> install_client() {
        // A queued pack installs the client that it needs by itself.
        if (pack::has_pending_pack(manager))
            return pack::apply_pending(manager, cancel, progress);
        if (source || operation.kind == Kind::InstallAt) {
            const auto profile = TRY(manager.load());
            if (profile.installation && !profile.pending)
                return {};
        }
        const auto pinned = source ? std::optional<std::string>(distribution::neoforge_version) : std::nullopt;
        TRY(install::run_install(manager, pinned, cancel, progress));
        return {};
    }

    Result<Outcome> verify() {
        // The check unpacks a managed Java that it finds damaged into a new folder, which the receipt then names.
        const auto java_before = managed_java();
        if (const auto checked = install::check_files(manager, cancel, progress); !checked) {
            // A client that was never installed, or whose installation is still to be finished, has not failed a
            // check: the check's reason is the answer, beside the standing that the summary finds.
            const auto profile = TRY(manager.load());
            if (checked.error().kind != ErrorKind::Invalid || (profile.installation && !unfinished(profile)))
                return std::unexpected(checked.error());
            return summary(checked.error().message);
        }
        if (java_before && managed_java() != java_before)
            return summary("Управляемая Java 21 ARM64 была повреждена и распакована заново. Остальные управляемые "
                           "игровые файлы прошли проверку.");
        return summary("Все управляемые игровые файлы прошли проверку.");
    }

    std::optional<fs::path> managed_java() const {
        const auto receipt = java::read_managed_receipt(manager);
        return receipt ? std::optional(receipt->runtime.java) : std::nullopt;
    }

    Result<Outcome> repair() {
        const auto pack_status = TRY(sync({.allow_install = true, .force_check = true}));
        TRY(pack::queue_pack_repair(manager));
        TRY(install::run_install(manager, std::nullopt, cancel, progress));
        if (pack::has_pending_pack(manager))
            TRY(pack::apply_pending(manager, cancel, progress));
        TRY(install::check_files(manager, cancel, progress));
        TRY(reconcile_appearance(manager, cancel));
        return summary("Клиент восстановлен. Миры и личные файлы сохранены.", pack_status);
    }

    Result<Outcome> updates() {
        const auto news = [](const std::string& message, std::optional<Standing> standing = {}) {
            return Outcome{.standing = std::move(standing), .message = message, .pack_status = message};
        };
        if (source) {
            const auto message = TRY(sync({.force_check = true}));
            TRY(reconcile_appearance(manager, cancel));
            return news(message);
        }
        const auto receipt = TRY(pack::pack_receipt(manager));
        if (receipt)
            return news("Для этой сборки сейчас нет доступного источника обновлений.");
        context.available_update = TRY(install::check_update(manager, cancel));
        if (!context.available_update)
            return news("Доступных обновлений Minecraft 1.21.1 / NeoForge не найдено.");
        return news(
            fmt::format("Доступно обновление: NeoForge {}. Нажмите «Обновить» на главной.", *context.available_update),
            Standing{State::UpdateAvailable, "Доступно обновление клиента"});
    }

    Result<Outcome> update() {
        const auto message = TRY(sync({.force_check = true}));
        if (!source)
            TRY(install::run_install(manager, context.available_update, cancel, progress));
        context.available_update.reset();
        TRY(reconcile_appearance(manager, cancel));
        return summary(message, message);
    }

    Result<Outcome> play() {
        const auto pack_status = TRY(sync({}));
        TRY(controller::play(manager, context.account, operation.ram_gb, cancel, progress));
        return summary("", pack_status);
    }

    Result<Outcome> find_java() {
        const auto runtime = TRY(locked_java_search(java::Search::SystemFirst));
        if (!runtime)
            return summary("Java 21 ARM64 не найдена. При установке клиента лаунчер загрузит Java автоматически.");
        return summary(fmt::format("Java {} ARM64 выбрана и сохранена автоматически: {}", runtime->version,
                                   runtime->java.string()));
    }

    Result<Outcome> open_folder(const fs::path& target) {
        const auto record = [&](std::string_view stage, const char* key, std::string_view value) {
            diagnostics::record(manager, stage, json::Object{{"target", target.string()}, {key, value}});
        };
        record("shell.open.request", "operation", operation.name());
        const auto status = shell::open_folder(target);
        if (!status) {
            record("shell.open.failed", "error", status.error().message);
            return std::unexpected(status.error());
        }
        record("shell.open.accepted", "hresult", fmt::format("0x{:08X}", *status));
        return Outcome{};
    }

    Result<Outcome> clean() {
        const auto bytes = TRY(manager.clean_partial_files(cancel));
        return Outcome{.message =
                           fmt::format("Удалены незавершённые загрузки: {:.1f} МБ. Следующая загрузка начнётся заново.",
                                       mebibytes(bytes))};
    }

    /// The modpack's status line; empty for a community without a modpack.
    Result<std::string> sync(distribution::SyncOptions options) {
        if (!source)
            return "";
        return distribution::sync(manager, *source, options, cancel, progress);
    }

    Result<std::optional<java::Runtime>> locked_java_search(java::Search search) {
        const auto lock = TRY(manager.lock());
        return java::find(manager, search, cancel);
    }

    bool unfinished(const profile::GameProfile& profile) const {
        return profile.pending || pack::has_pending_pack(manager);
    }

    Result<Outcome> summary(const std::string& message, const std::string& pack_status = {}) {
        const auto standing = TRY(assess(message));
        // Read again: checking the files may have chosen another Java.
        const auto profile = TRY(manager.load());
        return Outcome{standing, message, pack_status, client_info(manager, profile)};
    }

    Result<Standing> assess(const std::string& message) {
        const auto profile = TRY(manager.load());
        if (unfinished(profile))
            return Standing{State::Paused, "Установка приостановлена"};
        if (!profile.installation)
            return Standing{State::NotInstalled, "Клиент не установлен"};

        const Kind kind = operation.kind;
        if (kind == Kind::Boot || kind == Kind::Update || kind == Kind::Apply || kind == Kind::FindJava)
            TRY(install::check_files(manager, cancel, progress));
        if (kind == Kind::Boot)
            client_defaults::seed_client_defaults(manager);

        if (message.starts_with("Сервер обновлений недоступен"))
            return Standing{State::Ready, message};
        const auto receipt = TRY(pack::pack_receipt(manager));
        return Standing{State::Ready, fmt::format("{}Minecraft {} · NeoForge {}", pack_label(receipt),
                                                  profile.minecraft, profile.neoforge.value_or("—"))};
    }
};

} // namespace

ClientInfo client_info(const Store& store, const profile::GameProfile& profile) {
    return {store.root().string(), profile.java_override.value_or("").string()};
}

Result<Outcome> run_operation(const Operation& operation, Context& context, const Cancel& cancel,
                              const download::ProgressCallback& progress) {
    context.root_changed = false;
    if (operation.kind == Kind::InstallAt) {
        TRY(Store::prepare_location(operation.folder, cancel));
        TRY(select_root(operation.folder, context));
    } else if (operation.kind == Kind::Apply) {
        TRY(apply_folder(operation, context, cancel));
    }

    const auto store = TRY(context.store);
    if (operation.kind == Kind::Boot)
        TRY(wait_for_running_game(store, cancel, progress));

    const install::Manager manager(store.root());
    std::optional<distribution::Source> source;
    if (!context.manifest_url.empty())
        source = TRY(distribution::Source::parse(context.manifest_url));
    return Run{operation, context, manager, source, cancel, progress}.perform();
}

} // namespace game::controller
