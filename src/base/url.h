#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

/// An absolute address, normalised as browsers do it: scheme and host in lower case, no default port, dot segments
/// resolved (also when written as %2e), unsafe bytes percent-encoded. What its accessors say is what gets requested.
class Url {
public:
    static std::optional<Url> parse(std::string_view text);

    /// Resolves a reference, such as the target of a redirect, against this address.
    std::optional<Url> join(std::string_view reference) const;

    const std::string& scheme() const { return scheme_; }
    /// Whether there is a user name or a password.
    bool has_credentials() const { return !credentials_.empty(); }
    /// Empty when there is none. An IPv6 address keeps its brackets.
    const std::string& host() const { return host_; }
    /// Nothing for the scheme's default port.
    std::optional<std::uint16_t> port() const { return port_; }
    /// Percent-encoded; at least "/" in a web address.
    const std::string& path() const { return path_; }
    /// Without the leading mark. Present and empty after a bare "?" or "#".
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    std::string text() const;

    /// Same scheme, host and port. Addresses of schemes without an origin, such as data:, never agree.
    bool same_origin(const Url& other) const;

    bool operator==(const Url&) const = default;

private:
    Url() = default;
    bool read_authority(std::string_view authority);
    std::string root() const;

    std::string scheme_;
    std::string credentials_;
    std::string host_;
    std::optional<std::uint16_t> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

/// Escapes everything but letters, digits and "-._~", for use as one path segment or query value.
std::string percent_encode(std::string_view bytes);

/// Undoes the escapes; a "%" that starts none stays.
std::string percent_decode(std::string_view text);

} // namespace base
