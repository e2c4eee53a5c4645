#pragma once

#include "auth/error.h"
#include "base/json.h"
#include "base/stop.h"
#include "base/url.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace auth::http {

/// The members of a request body that holds only texts.
using Fields = std::initializer_list<std::pair<std::string_view, std::string_view>>;

/// The only road to the account service. Calls block, follow no redirect and share no connection.
class Client {
public:
    /// `base` is an https address with the path "/" or "/api/", or a plain http one of the loopback interface.
    /// Once `stop` is requested every call fails at once, as a network error.
    static Result<Client> create(std::string_view base, base::StopToken stop = {});

    const base::Url& base() const { return base_; }

    /// The JSON of a 2xx answer. GET sends no body.
    Result<json::Value> call(std::string_view method, std::string_view path, const json::Value& body,
                             std::optional<std::string_view> bearer) const;

    /// `call` that leaves no copy of `fields` in memory.
    Result<json::Value> post(std::string_view path, Fields fields, std::optional<std::string_view> bearer) const;

private:
    Client(base::Url base, base::StopToken stop) : base_(std::move(base)), stop_(std::move(stop)) {}

    base::Url base_;
    base::StopToken stop_;
};

/// Whether `text` has only the characters of the service's tokens, which are safe in a header.
bool is_token_text(std::string_view text);

} // namespace auth::http
