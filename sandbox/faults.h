#pragma once

#include "sandbox/http.h"

#include <optional>
#include <variant>

/// The ways in which a test can make an address misbehave; see `Sandbox::inject`.
namespace sandbox::fault {

/// Answers this in place of the route, which does not run: `fault::Status{503}`.
struct Status {
    int status;
    std::string body;
    Fields headers;
};

struct Redirect {
    std::string location;
    int status = 302;
};

/// Goes quiet after so many bytes of the body, or before the route runs when no count is given, until
/// `Sandbox::release` or until the client hangs up.
struct Stall {
    std::optional<std::size_t> after_bytes;
};

/// Cuts the connection after so many bytes of the body. With no count the route runs and its whole answer is lost.
struct Drop {
    std::optional<std::size_t> after_bytes;
};

/// Sends the whole body with a 200, whatever was asked for.
struct IgnoreRange {};

/// Answers a range request with a 206 that starts at the first byte.
struct WrongRange {};

/// Sends a body of the right length with one byte changed.
struct WrongBytes {};

/// Sends the body in chunks, without declaring its length.
struct NoLength {};

} // namespace sandbox::fault

namespace sandbox {

using Fault = std::variant<fault::Status, fault::Redirect, fault::Stall, fault::Drop, fault::IgnoreRange,
                           fault::WrongRange, fault::WrongBytes, fault::NoLength>;

} // namespace sandbox
