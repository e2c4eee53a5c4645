#pragma once

#include "auth/error.h"
#include "auth/user.h"
#include "base/json.h"

#include <functional>
#include <string>
#include <string_view>

namespace auth {

/// Shows a task's result. It runs on the UI thread, unless a newer request has made it stale.
using UiStep = std::function<void()>;

/// What a task may do with the player's session. It is valid only while the task runs.
class TaskContext {
public:
    virtual ~TaskContext() = default;

    /// The signed-in account; a session about to expire is renewed first. Every task starts with this.
    virtual Result<User> user() = 0;

    /// The account service's base address in its normal form.
    virtual const std::string& base_url() const = 0;

    /// One request as the signed-in player. If the service refuses the session, it is renewed and the request is sent
    /// once more. GET sends no body.
    virtual Result<json::Value> call(std::string_view method, std::string_view path, const json::Value& body) = 0;

    /// Records what the service now says about the signed-in account.
    virtual void replace_user(User user) = 0;

    /// Shows an intermediate result; the window stays busy.
    virtual void report(UiStep step) = 0;
};

/// Work of a higher layer that needs the session. Tasks run on the account thread, one at a time and in order with the
/// account's own requests, so state that only tasks touch needs no lock.
using Task = std::function<UiStep(TaskContext&)>;

} // namespace auth
