#include "game/auth/config.h"

#include "base/deployment.h"
#include "base/text.h"
#include "base/url.h"
#include "game/files.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include <arpa/inet.h>

namespace game::auth {

namespace text = base::text;

namespace {

constexpr const char* path_variable = "TAVREL_GAME_AUTH_CONFIG";
const files::SavedRecord config_record(files::RecordFolder::Data, "game-auth.json");
constexpr std::uint16_t default_port = 25565;
constexpr std::size_t max_server_id_size = 64;
constexpr std::size_t max_address_size = 300;

constexpr std::array development_server_ids{"native-tavrel", "tavrel-local-test", "tavrel-skins-fixture",
                                            "tavrel-working-local-test"};

Config built_in() {
    return {.format = 1, .server_id = std::string(official_server_id), .address = std::string(deployment::game_server)};
}

std::string_view without_trailing_dots(std::string_view host) {
    return host.substr(0, host.find_last_not_of('.') + 1);
}

/// What follows the colon after the host; empty when the address has no port.
std::string_view port_text(std::string_view address) {
    const std::size_t mark = address.find_last_of(":]");
    return mark != std::string_view::npos && address[mark] == ':' ? address.substr(mark + 1) : std::string_view();
}

bool is_server_id(std::string_view id) {
    const auto allowed = [](char c) { return (c >= 'a' && c <= 'z') || text::is_digit(c) || c == '_' || c == '-'; };
    return !id.empty() && id.size() <= max_server_id_size && std::ranges::all_of(id, allowed);
}

bool is_host_and_port(std::string_view address) {
    const auto parsed = server_address(address);
    return address.size() <= max_address_size && parsed && !port_text(address).empty() && parsed->port != 0;
}

bool is_on_this_machine(const Config& config) {
    const auto address = server_address(config.address);
    return address && is_loopback_host(address->host);
}

bool is_outdated(const Config& stored, const Config& current) {
    if (std::ranges::count(development_server_ids, stored.server_id) > 0)
        return is_on_this_machine(stored);
    return stored.server_id == official_server_id && stored.address == deployment::former_game_server &&
           stored.address != current.address;
}

Result<Config> read_config(const fs::path& path) {
    Result<Config> config = files::read_json_limited<Config>(path);
    if (!config)
        return fail(
            ErrorKind::GameConfiguration,
            "Игровой сервер Tavrel ещё не настроен. Укажите server_id и address в «{}». Адрес сервера не был предоставлен.",
            files::java_path(path));
    TRY(config->validate());
    return config;
}

} // namespace

Result<fs::path> Config::path() {
    if (const char* chosen = std::getenv(path_variable))
        return chosen;
    const fs::path folder = TRY(files::data_dir());
    return config_record.in(folder);
}

Result<Config> Config::load() {
    const fs::path file = TRY(path());
    const auto metadata = TRY(files::checked_metadata(file));
    if (std::getenv(path_variable))
        return read_config(file);

    Config current = built_in();
    if (!metadata) {
        TRY(current.validate());
        return current;
    }
    Config stored = TRY(read_config(file));
    if (!current.is_official() || !is_outdated(stored, current))
        return stored;
    TRY(files::write_json(file, current));
    return current;
}

Result<void> Config::validate() const {
    if (format != 1 || !is_server_id(server_id) || !is_host_and_port(address))
        return fail(
            ErrorKind::GameConfiguration,
            "Проверьте конфигурацию игрового сервера: format=1, server_id и адрес host:port (без URL и секретов).");
    return {};
}

bool Config::is_official() const {
    return server_id == official_server_id && validate() && !is_on_this_machine(*this);
}

std::optional<ServerAddress> server_address(std::string_view text) {
    if (text.find_first_of("/\\?#@") != std::string_view::npos || text::has_control(text) ||
        std::ranges::any_of(text::scalars(text), text::is_space))
        return std::nullopt;
    const auto url = base::Url::parse(fmt::format("https://{}/", text));
    if (!url || without_trailing_dots(url->host()).empty())
        return std::nullopt;
    // The port is read from the text, because a web address hides the default port of its own scheme.
    return ServerAddress{std::string(without_trailing_dots(url->host())),
                         text::parse_number<std::uint16_t>(port_text(text)).value_or(default_port)};
}

bool is_loopback_host(std::string_view host) {
    host = without_trailing_dots(host);
    host = host.substr(0, host.find_last_not_of("[]") + 1);
    host.remove_prefix(std::min(host.find_first_not_of("[]"), host.size()));
    if (text::equal_ignoring_ascii_case(host, "localhost"))
        return true;

    const std::string literal(host);
    if (in_addr v4{}; ::inet_pton(AF_INET, literal.c_str(), &v4) == 1)
        return ntohl(v4.s_addr) >> 24 == IN_LOOPBACKNET;
    if (in6_addr v6{}; ::inet_pton(AF_INET6, literal.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == IN_LOOPBACKNET);
    return false;
}

} // namespace game::auth
