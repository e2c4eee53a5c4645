#include "game/client_defaults/seed.h"

#include "base/deployment.h"
#include "base/text.h"
#include "game/auth/config.h"
#include "game/client_defaults/nbt.h"
#include "game/client_defaults/settings_file.h"
#include "game/files.h"
#include "game/profile/store.h"

#include <algorithm>

namespace game::client_defaults {

namespace {

using Entry = nbt::Compound;

const files::SavedRecord server_list_record(files::RecordFolder::Client,
                                            fs::path(profile::profile_folder) / "game/servers.dat");

constexpr std::string_view official_name = "Tavrelholm";
constexpr std::string_view local_test_name = "Tavrel Local Test";
constexpr std::string_view general_name = "Tavrel";

std::unexpected<Error> bad_format() {
    return invalid("Файл servers.dat не соответствует формату Minecraft 1.21.1.");
}

std::string_view entry_name(std::string_view server_id) {
    if (server_id == auth::official_server_id)
        return official_name;
    return server_id == "tavrel-working-local-test" ? local_test_name : general_name;
}

std::optional<auth::ServerAddress> address_of(const Entry& entry) {
    const auto ip = entry.string("ip");
    return ip ? auth::server_address(base::text::trim(*ip)) : std::nullopt;
}

bool is_hidden(const Entry& entry) {
    return entry.byte("hidden").value_or(0) != 0;
}

/// An entry that an earlier launcher made for a test server or for the server's former address.
bool is_obsolete(const Entry& entry) {
    const auto name = entry.string("name");
    const auto address = address_of(entry);
    return (name == official_name || name == local_test_name || name == general_name) && address &&
           (auth::is_loopback_host(address->host) || address == auth::server_address(deployment::former_game_server));
}

/// The first visible entry for `address`, else the first hidden one.
Entry* find_entry(std::vector<Entry>& entries, const auth::ServerAddress& address) {
    Entry* hidden = nullptr;
    for (Entry& entry : entries) {
        if (address_of(entry) != address)
            continue;
        if (!is_hidden(entry))
            return &entry;
        if (!hidden)
            hidden = &entry;
    }
    return hidden;
}

void label(Entry& entry, const auth::Config& config) {
    entry.set_string("name", entry_name(config.server_id));
    entry.set_string("ip", config.address);
}

void show_server(std::vector<Entry>& entries, const auth::Config& config, const auth::ServerAddress& address) {
    if (config.is_official())
        std::erase_if(entries, is_obsolete);
    Entry* entry = find_entry(entries, address);
    if (!entry) {
        label(entries.emplace_back(), config);
        entries.back().set_byte("hidden", 0);
        return;
    }
    if (is_hidden(*entry))
        entry->set_byte("hidden", 0);
    if (config.is_official())
        label(*entry, config);
}

Result<std::string> with_server(const std::optional<std::string>& bytes, const auth::Config& config) {
    auto document = bytes ? nbt::Document::decode(*bytes) : nbt::Document();
    if (!document)
        return bad_format();
    auto entries = document->root.compounds("servers");
    const auto address = auth::server_address(config.address);
    if (!entries || !address)
        return bad_format();
    show_server(*entries, config, *address);
    document->root.set_compounds("servers", *entries);
    return document->encode();
}

} // namespace

Result<SeedOutcome> seed_server_list(const fs::path& game_dir, const auth::Config& config) {
    const fs::path path = TRY(files::safe_join(game_dir, "servers.dat"));
    const auto before = TRY(read_settings_file(path));
    const std::string after = TRY(with_server(before, config));
    if (after == before)
        return SeedOutcome::Preserved;

    const auto current = TRY(read_settings_file(path));
    if (current != before)
        return invalid("Файл уже изменился. Настройки оставлены без изменений.");
    TRY(files::atomic_bytes(path, after));
    return SeedOutcome::Updated;
}

} // namespace game::client_defaults
