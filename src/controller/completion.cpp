#include "controller/completion.h"

#include "game/diagnostics.h"
#include "game/pack/records.h"

#include <fmt/format.h>

namespace game::controller {
namespace {

using Kind = Operation::Kind;

/// How a result is brought to the player's attention.
struct Route {
    std::string_view reason;
    std::optional<std::string> notice_title;
    bool open_settings = false;
    /// The launch failed for a reason that says nothing about the installed client.
    bool client_unaffected = false;
};

Route route_of(const Result<Outcome>& result, bool stayed_quiet) {
    const auto launch_failure = [](std::string_view reason, const char* title) {
        return Route{.reason = reason, .notice_title = title, .client_unaffected = true};
    };
    if (result)
        return {"operation_completed"};
    if (result.error().kind == ErrorKind::Cancelled)
        return {"cancelled"};
    if (stayed_quiet)
        return {"pack_check_failed"};

    switch (result.error().kind) {
    case ErrorKind::Integrity:
        return {.reason = "managed_files_failed", .open_settings = true};
    case ErrorKind::Java:
        return {"java_preparation_failed", "Не удалось завершить операцию"};
    case ErrorKind::TavrelSession:
        return launch_failure("tavrel_session_required", "Требуется вход Tavrel");
    case ErrorKind::AuthService:
        return launch_failure("auth_service_unavailable", "Сервер авторизации недоступен");
    case ErrorKind::ConnectionAuth:
        return launch_failure("connection_not_confirmed", "Подключение не подтверждено");
    case ErrorKind::GameConfiguration:
        return launch_failure("game_auth_configuration", "Настройте Tavrel Game Auth");
    case ErrorKind::Process:
        return launch_failure("game_process_failed", "Игра завершилась с ошибкой");
    default:
        return {"operation_failed", "Не удалось завершить операцию"};
    }
}

void record_result(const profile::Store& store, const Operation& operation, const Result<Outcome>& result,
                   const Route& route, State state) {
    const auto record = [&](std::string_view stage, json::Object fields) {
        fields.set("operation", operation.name());
        diagnostics::record(store, stage, std::move(fields));
    };
    if (result) {
        record("operation.result", {{"result", "completed"}, {"client_state", std::to_underlying(state)}});
    } else {
        const auto& [kind, message] = result.error();
        const auto logged =
            kind == ErrorKind::Network ? "Ошибка сети; адрес и параметры запроса не записываются." : message;
        record("operation.failed", {{"kind", name(kind)}, {"message", logged}});
        record("operation.result", {{"result", "failed"}, {"kind", name(kind)}});
    }
    record("ui.route", {{"open_settings", route.open_settings},
                        {"open_notice", route.notice_title.has_value()},
                        {"reason", route.reason}});
}

/// Whether an operation that failed with `error` cannot have changed the standing.
bool leaves_standing(Kind kind, const Error& error, bool root_changed) {
    switch (kind) {
    case Kind::InstallAt:
    case Kind::Apply:
        return !root_changed;
    case Kind::Updates:
    case Kind::GameFolder:
    case Kind::Logs:
    case Kind::Clean:
        return true;
    case Kind::Play:
        return error.kind == ErrorKind::Cancelled;
    default:
        return false;
    }
}

bool changes_pack(Kind kind) {
    return kind == Kind::PackPoll || kind == Kind::Install || kind == Kind::InstallAt || kind == Kind::Repair ||
           kind == Kind::Update;
}

/// Whether a success of the operation means that every file of an installed client has just passed a check.
bool checks_client(Kind kind) {
    switch (kind) {
    case Kind::PackPoll:
    case Kind::Updates:
    case Kind::GameFolder:
    case Kind::Logs:
    case Kind::Clean:
        return false;
    default:
        return true;
    }
}

Standing failed() {
    return {State::Failed, "Не удалось завершить операцию"};
}

/// `damage` is what a check found wrong with the client, which this operation has not checked since.
void take_outcome(Completion& completion, const Outcome& outcome, const std::optional<std::string>& damage) {
    // A quiet poll has not checked the client, so it must not overrule an operation that did; nor may any other
    // operation that has not checked it call a damaged client ready.
    if (outcome.standing && !completion.stayed_quiet)
        completion.standing = damage && outcome.standing->state == State::Ready ? failed() : *outcome.standing;
    completion.client = outcome.client;
    // Nor may the pack be called current beside a client that has failed: that would read as all being well.
    const bool beside_failure = (completion.stayed_quiet && completion.standing.state == State::Failed) || damage;
    if (!outcome.pack_status.empty() && !beside_failure)
        completion.pack_status = outcome.pack_status;
    if (completion.kind == Kind::PackPoll)
        return;
    if (damage && outcome.message == outcome.pack_status && completion.standing.state == State::Failed)
        // Only a search for updates gets here, since any other operation checks the client. It has its own answer,
        // which must not read as the line that was there before it.
        completion.message = fmt::format(
            "Обновления проверены, но клиент всё ещё нужно восстановить: нажмите «Восстановить» на главной. {}",
            *damage);
    else if (outcome.message != outcome.pack_status || damage)
        completion.message = outcome.message;
}

void take_failure(Completion& completion, const Error& error, const Context& context,
                  const std::optional<profile::GameProfile>& profile) {
    completion.standing =
        error.kind == ErrorKind::Cancelled ? Standing{State::Paused, "Установка приостановлена"} : failed();
    if (context.store)
        completion.client = client_info(*context.store, profile.value_or(profile::GameProfile()));
    if (error.kind == ErrorKind::Integrity || changes_pack(completion.kind))
        completion.pack_status = "";
}

/// Keeps in `context` what `result` says of the client's files: damage that a check found, or a check that passed.
/// Any other result leaves the verdict of the latest check standing.
void note_client_check(Context& context, Kind kind, const Result<Outcome>& result, bool failure_taken) {
    if (context.root_changed)
        context.damage.reset();
    if (!result) {
        if (failure_taken && result.error().kind == ErrorKind::Integrity)
            context.damage = result.error().message;
    } else if (checks_client(kind) && result->standing && result->standing->state == State::Ready) {
        context.damage.reset();
    }
}

std::optional<profile::GameProfile> readable_profile(const Context& context) {
    if (!context.store)
        return std::nullopt;
    auto profile = context.store->load();
    return profile ? std::optional(std::move(*profile)) : std::nullopt;
}

} // namespace

Completion conclude(const Command& command, const Result<Outcome>& result, Context& context, bool stayed_quiet) {
    const Kind kind = command.operation.kind;
    const Route route = route_of(result, stayed_quiet);
    const auto profile = readable_profile(context);
    const bool failure_taken = !result && !stayed_quiet && !route.client_unaffected &&
                               !leaves_standing(kind, result.error(), context.root_changed);
    note_client_check(context, kind, result, failure_taken);
    // Damage of a client that is still to be finished is the installation's to mend.
    const bool damaged = context.damage && profile && profile->installation && !profile->pending;
    const auto damage = damaged ? context.damage : std::nullopt;

    Completion completion{.kind = kind,
                          .succeeded = result.has_value(),
                          .stayed_quiet = stayed_quiet,
                          .standing = command.previous,
                          .open_settings = route.open_settings};
    if (context.root_changed)
        completion.pack_status = "";
    if (kind == Kind::InstallAt)
        completion.needs_install_folder = !context.root_changed;
    else if (profile)
        completion.needs_install_folder =
            !profile->installation && !profile->pending && !pack::has_pending_pack(*context.store);
    if (profile)
        completion.needs_repair = damaged;

    if (result) {
        take_outcome(completion, *result, damage);
    } else {
        const Error& error = result.error();
        if (failure_taken)
            take_failure(completion, error, context, profile);
        if (kind == Kind::InstallAt && !context.root_changed) {
            completion.install_folder_error = error.message;
        } else if (!stayed_quiet || error.kind != ErrorKind::Cancelled) {
            completion.message = error.message;
            completion.notice_title = route.notice_title;
        }
    }

    if (context.store)
        record_result(*context.store, command.operation, result, route, completion.standing.state);
    return completion;
}

} // namespace game::controller
