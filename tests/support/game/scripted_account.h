#pragma once

#include "base/condition.h"
#include "base/stop.h"
#include "game/auth/config.h"
#include "game/auth/identity.h"

#include <fmt/format.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace game {

inline const auth::Identity steve{std::string(43, 'u'), "12345678-9abc-4def-8123-456789abcdef", "Steve_1", 3, ""};
inline const auth::Config server{1, "tavrelholm", "192.0.2.10:25565"};
inline const std::string permit_token(43, 'P');

/// An account service that admits `steve`, until a test makes it say what a sound one never would.
class ScriptedAccount : public auth::Account {
public:
    using Kind = auth::Request::Kind;
    using Reply = std::expected<json::Value, auth::AccountError>;

    ScriptedAccount() { behave(); }

    void behave() {
        const json::Value identity = json::to_value(steve);
        answer(Kind::Identity, identity);
        answer(Kind::Permit, json::Object{{"private_test", false}, {"identity", identity}, {"permit", permit_token}});
        answer(Kind::Prove, json::Object{{"identity", identity}, {"proof", "signed"}});
    }

    void answer(Kind kind, Reply reply) {
        const std::scoped_lock lock(mutex_);
        replies_.insert_or_assign(kind, std::move(reply));
    }

    void never_answer(Kind kind) {
        const std::scoped_lock lock(mutex_);
        replies_.erase(kind);
    }

    /// Each request so far as "METHOD path body".
    std::vector<std::string> requests() const {
        const std::scoped_lock lock(mutex_);
        return requests_;
    }

    Reply game_request(auth::Request request, base::StopToken stop) override {
        std::unique_lock lock(mutex_);
        const auto [method, path, body] = request.endpoint();
        requests_.push_back(fmt::format("{} {} {}", method, path, body ? json::compact(*body) : "-"));
        if (replies_.contains(request.kind()))
            return replies_.at(request.kind());
        base::ConditionVariable().wait(lock, stop, [] { return false; });
        return std::unexpected(auth::AccountError{"local", "abandoned"});
    }

private:
    mutable std::mutex mutex_;
    std::map<Kind, Reply> replies_;
    std::vector<std::string> requests_;
};

/// A copy of an object with one member set.
inline json::Value with(const json::Value& object, std::string key, json::Value value) {
    json::Value sorted = *json::parse(json::compact(object));
    sorted.as_object()->set(std::move(key), std::move(value));
    return sorted;
}

} // namespace game
