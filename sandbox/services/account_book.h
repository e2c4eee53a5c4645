#pragma once

#include "base/json_record.h"

#include <cstdint>
#include <string>
#include <vector>

/// What the account service remembers. Passwords and tokens are kept as digests, and times as Unix seconds.
namespace sandbox {

struct Account {
    std::string id;
    std::string game_uuid;
    std::string nickname;
    std::string email;
    std::string password_digest;
    std::int64_t created_at = 0;
    bool email_verified = false;
    /// The skin record as the service sends it; null until the player saves one.
    json::Value skin;

    /// The account as the service describes it to the launcher.
    json::Value user() const;

    static constexpr json::Record json_record{"Account"};
    static void json_fields(auto& self, auto& field) {
        field("id", self.id);
        field("game_uuid", self.game_uuid);
        field("nickname", self.nickname);
        field("email", self.email);
        field("password_digest", self.password_digest);
        field("created_at", self.created_at);
        field("email_verified", self.email_verified);
        field("skin", self.skin);
    }
};

struct AccountSession {
    std::string account_id;
    std::string access_digest;
    std::int64_t access_expires_at = 0;
    std::string refresh_digest;
    std::int64_t refresh_expires_at = 0;
    /// The renewal that issued the tokens. Only that very request may use the spent token again.
    std::string spent_refresh_digest;
    std::string request_id;

    static constexpr json::Record json_record{"AccountSession"};
    static void json_fields(auto& self, auto& field) {
        field("account_id", self.account_id);
        field("access_digest", self.access_digest);
        field("access_expires_at", self.access_expires_at);
        field("refresh_digest", self.refresh_digest);
        field("refresh_expires_at", self.refresh_expires_at);
        field("spent_refresh_digest", self.spent_refresh_digest);
        field("request_id", self.request_id);
    }
};

struct AccountBook {
    std::vector<Account> accounts;
    std::vector<AccountSession> sessions;

    static constexpr json::Record json_record{"AccountBook"};
    static void json_fields(auto& self, auto& field) {
        field("accounts", self.accounts);
        field("sessions", self.sessions);
    }
};

} // namespace sandbox
