#include "sandbox/http.h"

#include "base/text.h"

namespace sandbox {

std::string Request::header(std::string_view name) const {
    const auto found = headers.find(base::text::ascii_lower(name));
    return found == headers.end() ? "" : found->second;
}

Response json_response(int status, const json::Value& body) {
    return {status, json::compact(body), {{"Content-Type", "application/json"}}};
}

} // namespace sandbox
