#pragma once

#include "base/json.h"

#include <functional>
#include <map>
#include <string>

namespace sandbox {

using Fields = std::map<std::string, std::string>;

struct Request {
    std::string method;
    std::string host;
    /// Percent-decoded, without the query.
    std::string path;
    Fields query;
    /// Names are in lower case.
    Fields headers;
    std::string body;

    /// Empty when there is no such header.
    std::string header(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string body;
    Fields headers;
};

Response json_response(int status, const json::Value& body);

/// Runs on the thread of a connection, so several may run at once. An exception becomes a 500.
using Handler = std::function<Response(const Request&)>;

} // namespace sandbox
