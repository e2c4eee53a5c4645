#include "base/url.h"

#include "base/text.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <vector>

#include <arpa/inet.h>

namespace base {
namespace {

constexpr auto npos = std::string_view::npos;

/// Only the web's schemes have one, and only they have an origin.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "ftp")
        return 21;
    return std::nullopt;
}

bool is_control_or_space(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string cleaned(std::string_view text) {
    while (!text.empty() && is_control_or_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_control_or_space(text.back()))
        text.remove_suffix(1);
    std::string result(text);
    std::erase_if(result, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
    return result;
}

/// Empty when the text does not begin with a scheme and a colon.
std::string_view scheme_of(std::string_view text) {
    const auto scheme = text.substr(0, text.find(':'));
    const auto allowed = [](char c) { return text::is_alnum(c) || c == '+' || c == '-' || c == '.'; };
    const bool valid = !scheme.empty() && scheme.size() < text.size() && text::is_alnum(scheme.front()) &&
                       !text::is_digit(scheme.front()) && std::ranges::all_of(scheme, allowed);
    return valid ? scheme : std::string_view();
}

std::string escaped(std::string_view bytes, auto keep) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string result;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (keep(c))
            result += c;
        else
            result += {'%', digits[byte / 16], digits[byte % 16]};
    }
    return result;
}

/// Escapes all but printable ASCII, and `unsafe` too.
std::string encoded(std::string_view bytes, std::string_view unsafe) {
    return escaped(bytes, [&](char c) { return c > ' ' && c < 0x7f && !unsafe.contains(c); });
}

/// Cuts off the text after the first `mark`, and the mark.
std::optional<std::string> take_tail(std::string& text, char mark, std::string_view unsafe) {
    const auto position = text.find(mark);
    if (position == npos)
        return std::nullopt;
    std::string tail = encoded(std::string_view(text).substr(position + 1), unsafe);
    text.resize(position);
    return tail;
}

std::string normal_path(std::string_view path) {
    if (path.empty())
        return "/";
    std::vector<std::string_view> kept;
    const auto segments = text::split(path.substr(1), '/');
    for (const auto& segment : segments) {
        const auto dots = text::replace_all(text::ascii_lower(segment), "%2e", ".");
        if (dots == ".." && !kept.empty())
            kept.pop_back();
        if (dots != "." && dots != "..")
            kept.push_back(segment);
        else if (&segment == &segments.back())
            kept.emplace_back();
    }
    std::string result;
    for (const auto segment : kept)
        result += '/' + encoded(segment, "\"<>`{}");
    return result;
}

std::string address_text(int family, const void* address) {
    std::array<char, INET6_ADDRSTRLEN> buffer{};
    return inet_ntop(family, address, buffer.data(), buffer.size());
}

std::optional<std::string> normal_ipv6(std::string_view host) {
    in6_addr address{};
    if (!host.ends_with(']') || host.contains('\0') ||
        inet_pton(AF_INET6, std::string(host.substr(1, host.size() - 2)).c_str(), &address) != 1)
        return std::nullopt;
    return '[' + address_text(AF_INET6, &address) + ']';
}

/// A name that ends in a number is an IPv4 address, in any of its old spellings.
bool ends_in_number(std::string_view name) {
    const auto label = name.substr(name.rfind('.') + 1);
    if (label.starts_with("0x"))
        return text::is_hex(label.substr(2), label.size() - 2);
    return !label.empty() && std::ranges::all_of(label, text::is_digit);
}

std::optional<std::string> normal_host(std::string_view host) {
    if (host.starts_with('['))
        return normal_ipv6(host);

    std::string name = text::ascii_lower(percent_decode(host));
    if (std::ranges::any_of(name, [](unsigned char c) { return c > 0x7f; }))
        name = QUrl::toAce(QString::fromStdString(name)).toStdString();
    if (name.empty() || encoded(name, "#%/:<>?@[\\]^|") != name)
        return std::nullopt;

    const std::string undotted = name.substr(0, name.size() - (name.ends_with('.') ? 1 : 0));
    if (!ends_in_number(undotted))
        return name;
    in_addr address{};
    if (inet_aton(undotted.c_str(), &address) == 0)
        return std::nullopt;
    return address_text(AF_INET, &address);
}

} // namespace

std::optional<Url> Url::parse(std::string_view text) {
    std::string rest = cleaned(text);
    Url url;
    url.scheme_ = text::ascii_lower(scheme_of(rest));
    if (url.scheme_.empty())
        return std::nullopt;
    rest.erase(0, url.scheme_.size() + 1);
    url.fragment_ = take_tail(rest, '#', "\"<>`");
    url.query_ = take_tail(rest, '?', "\"<>'");

    if (default_port(url.scheme_)) {
        std::ranges::replace(rest, '\\', '/');
        rest.erase(0, rest.find_first_not_of('/'));
    } else if (rest.starts_with("//") && !rest.starts_with("///")) {
        rest.erase(0, 2);
    } else {
        url.path_ = encoded(rest, "");
        return url;
    }

    const auto path_start = std::min(rest.find('/'), rest.size());
    if (!url.read_authority(std::string_view(rest).substr(0, path_start)))
        return std::nullopt;
    url.path_ = normal_path(std::string_view(rest).substr(path_start));
    return url;
}

bool Url::read_authority(std::string_view authority) {
    if (const auto at = authority.rfind('@'); at != npos) {
        // The first colon ends the user name; any later one belongs to the password and is escaped, so that the
        // address reads back as itself.
        constexpr std::string_view unsafe = "\"<>`{};=@[\\]^|";
        const std::string_view user = authority.substr(0, std::min(authority.find(':'), at));
        const std::string password =
            encoded(authority.substr(0, at).substr(std::min(user.size() + 1, at)), std::string(unsafe) + ':');
        credentials_ = encoded(user, unsafe) + (password.empty() ? "" : ':' + password);
        authority.remove_prefix(at + 1);
    }
    if (const auto colon = authority.rfind(':'); colon != npos && !authority.ends_with(']')) {
        const auto digits = authority.substr(colon + 1);
        port_ = text::parse_number<std::uint16_t>(digits);
        if (!port_ && !digits.empty())
            return false;
        if (port_ == default_port(scheme_))
            port_.reset();
        authority = authority.substr(0, colon);
    }
    host_ = normal_host(authority).value_or("");
    return !host_.empty();
}

std::optional<Url> Url::join(std::string_view reference) const {
    const std::string rest = cleaned(reference);
    const auto is_slash = [&](std::size_t i) { return i < rest.size() && (rest[i] == '/' || rest[i] == '\\'); };
    if (!scheme_of(rest).empty())
        return parse(rest);
    if (host_.empty())
        return std::nullopt;
    if (is_slash(0))
        return parse(is_slash(1) ? scheme_ + ':' + rest : root() + rest);
    if (rest.starts_with('?'))
        return parse(root() + path_ + rest);
    if (rest.empty() || rest.starts_with('#'))
        return parse(root() + path_ + (query_ ? '?' + *query_ : "") + rest);
    return parse(root() + path_.substr(0, path_.rfind('/') + 1) + rest);
}

std::string Url::root() const {
    if (host_.empty())
        return scheme_ + ':';
    return scheme_ + "://" + (has_credentials() ? credentials_ + '@' : "") + host_ +
           (port_ ? ':' + std::to_string(*port_) : "");
}

std::string Url::text() const {
    return root() + path_ + (query_ ? '?' + *query_ : "") + (fragment_ ? '#' + *fragment_ : "");
}

bool Url::same_origin(const Url& other) const {
    return default_port(scheme_) && scheme_ == other.scheme_ && host_ == other.host_ && port_ == other.port_;
}

std::string percent_encode(std::string_view bytes) {
    return escaped(bytes, [](char c) { return text::is_alnum(c) || std::string_view("-._~").contains(c); });
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (const auto digits = text.substr(i + 1, 2); byte == '%' && text::is_hex(digits, 2)) {
            std::from_chars(digits.data(), digits.data() + digits.size(), byte, 16);
            i += digits.size();
        }
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

} // namespace base
