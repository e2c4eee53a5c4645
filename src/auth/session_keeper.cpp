#include "auth/session_keeper.h"

#include "base/stop.h"

#include <algorithm>

namespace auth {
namespace {

using namespace std::chrono_literals;

constexpr auto renewal_lead = 30s;

/// The repeat of a renewal whose reply was lost may yield a session that has expired since.
constexpr int refresh_attempts = 2;

} // namespace

SessionKeeper::SessionKeeper(http::Client client, base::StopToken stop)
    : client_(std::move(client)), store_(client_.base().text(), std::move(stop)) {}

Result<json::Value> SessionKeeper::post(std::string_view path, http::Fields fields) const {
    return client_.post(path, fields, session_ ? std::optional(session_->access_token.view()) : std::nullopt);
}

Result<Reply> SessionKeeper::adopt(Session session) {
    if (session.time_left() == 0s)
        return fail("Получена истёкшая сессия. Повторите вход.");
    // A record that cannot be read is simply replaced; otherwise it would bar every sign-in for good.
    if (const auto old = store_.read().value_or(std::nullopt); old && old->refresh != session.refresh_token)
        revoke(old->refresh);
    if (auto stored = store_.rotate(session.refresh_token); !stored) {
        revoke(session.refresh_token);
        return std::unexpected(std::move(stored).error());
    }
    return activate(std::move(session));
}

void SessionKeeper::revoke(const base::Secret& refresh_token) const {
    (void)post("/v1/logout", {{"refresh_token", refresh_token.view()}});
}

Result<Reply> SessionKeeper::refresh() {
    deadline_.reset();
    for (int attempt = 0; attempt < refresh_attempts; ++attempt) {
        const auto saved = TRY(store_.read());
        if (!saved) {
            deactivate();
            return reply::SignedOut{};
        }
        if (saved->server != server())
            return fail("Сохранённая сессия относится к другому серверу.");
        if (saved->pending_logout)
            return sign_out();

        auto answer =
            post("/v1/session/refresh", {{"refresh_token", saved->refresh.view()}, {"request_id", saved->rotation_id}});
        if (!answer && answer.error().unauthorized) {
            TRY(forget());
            return reply::SignedOut{"Войдите снова, чтобы продолжить."};
        }
        auto issued = TRY(std::move(answer));
        auto session = TRY(check_session(std::move(issued)));
        TRY(store_.rotate(session.refresh_token));
        if (session.time_left() > 0s)
            return activate(std::move(session));
    }
    return fail("Сервер вернул истёкшую сессию. Повторите проверку.");
}

Result<Reply> SessionKeeper::sign_out() {
    deadline_.reset();
    if (auto saved = TRY(store_.read())) {
        saved->pending_logout = true;
        TRY(store_.write(*saved));
        if (!post("/v1/logout", {{"refresh_token", saved->refresh.view()}})) {
            deactivate();
            return reply::CheckFailed{"Выход пока не завершён. Повторите позже."};
        }
        TRY(store_.remove());
    }
    deactivate();
    return reply::SignedOut{"Вы вышли из аккаунта."};
}

Result<> SessionKeeper::forget() {
    deactivate();
    return store_.remove();
}

Reply SessionKeeper::activate(Session session) {
    deadline_ = std::chrono::steady_clock::now() + std::max(session.time_left() - renewal_lead, 1s);
    session_ = std::move(session);
    return reply::SignedIn{session_->user};
}

void SessionKeeper::deactivate() {
    session_.reset();
    deadline_.reset();
}

} // namespace auth
