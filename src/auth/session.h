#pragma once

#include "auth/error.h"
#include "auth/user.h"
#include "base/secret_codec.h"

#include <chrono>
#include <cstdint>

namespace auth {

/// What the service hands out on sign-in and on renewal. It lives in memory only.
struct Session {
    base::Secret access_token;
    base::Secret refresh_token;
    /// When the access token expires, in Unix seconds.
    std::int64_t expires_at = 0;
    User user;

    /// By the wall clock; zero once the access token has expired.
    std::chrono::seconds time_left() const;

    static constexpr json::Record json_record{"Session", json::UnknownKeys::Ignore, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("access_token", self.access_token);
        field("refresh_token", self.refresh_token);
        field("expires_at", self.expires_at);
        field("user", self.user);
    }
};

/// The session in a reply of the service, which is wiped. It may have expired already.
Result<Session> check_session(json::Value reply);

} // namespace auth
