#pragma once

#include "base/json_record.h"

#include <cstdint>
#include <optional>
#include <string>

namespace auth {

/// An account as the service describes it.
struct User {
    std::string id;
    std::optional<std::string> game_uuid;
    std::string nickname;
    std::string email;
    std::string provider;
    /// Unix seconds.
    std::optional<std::int64_t> created_at;
    std::optional<bool> email_verified;
    std::optional<bool> has_password;

    bool operator==(const User&) const = default;

    static constexpr json::Record json_record{"User", json::UnknownKeys::Ignore, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("id", self.id);
        field("game_uuid", self.game_uuid);
        field("nickname", self.nickname);
        field("email", self.email);
        field("provider", self.provider);
        field("created_at", self.created_at);
        field("email_verified", self.email_verified);
        field("has_password", self.has_password);
    }
};

} // namespace auth
