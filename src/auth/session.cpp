#include "auth/session.h"

#include "auth/form_errors.h"
#include "auth/http.h"

#include <algorithm>

namespace auth {
namespace {

constexpr std::chrono::hours longest_lifetime{1};

bool is_token(const base::Secret& token) {
    return token.size() == 43 && http::is_token_text(token.view());
}

} // namespace

std::chrono::seconds Session::time_left() const {
    using namespace std::chrono;
    const auto now = std::max(floor<seconds>(system_clock::now()).time_since_epoch(), 0s);
    return std::max(seconds(expires_at), now) - now;
}

Result<Session> check_session(json::Value reply) {
    auto session = json::from_value<Session>(reply);
    reply.wipe();
    if (!session || session->time_left() > longest_lifetime ||
        !form_errors::nickname_error(session->user.nickname).empty() || !is_token(session->access_token) ||
        !is_token(session->refresh_token))
        return fail("Некорректный ответ сессии.");
    return std::move(*session);
}

} // namespace auth
