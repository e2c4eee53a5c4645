#pragma once

#include "auth/http.h"
#include "auth/messages.h"
#include "auth/saved.h"
#include "auth/session.h"
#include "base/stop.h"

#include <chrono>
#include <optional>

namespace auth {

/// Holds the one session and keeps its Keychain record in step with it. Where a call returns a `Reply`, that is what
/// the window should be told.
class SessionKeeper {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    SessionKeeper(http::Client client, base::StopToken stop);

    const http::Client& client() const { return client_; }
    const std::string& server() const { return store_.server(); }

    /// Null while nobody is signed in.
    Session* session() { return session_ ? &*session_ : nullptr; }

    /// When the session should be renewed. Any attempt to renew it uses the deadline up.
    std::optional<Deadline> deadline() const { return deadline_; }

    /// A POST that carries the access token if there is one.
    Result<json::Value> post(std::string_view path, http::Fields fields) const;

    /// Makes a session that the service has just issued the current one, and ends the one stored before it.
    Result<Reply> adopt(Session session);

    /// Asks the service to end a session that will not be used, and does not mind whether it does.
    void revoke(const base::Secret& refresh_token) const;

    /// Exchanges the stored token for a new session. After an error, session and record are as they were.
    Result<Reply> refresh();

    /// If the service cannot be told, the record stays, marked so that the next `refresh` finishes the job.
    Result<Reply> sign_out();

    /// Drops a session that the service has ended already.
    Result<> forget();

private:
    Reply activate(Session session);
    void deactivate();

    http::Client client_;
    SavedStore store_;
    std::optional<Session> session_;
    std::optional<Deadline> deadline_;
};

} // namespace auth
