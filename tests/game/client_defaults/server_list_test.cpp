#include "game/client_defaults/seed.h"

#include "base/deployment.h"
#include "game/auth/config.h"
#include "support/files.h"
#include "support/results.h"

namespace game::client_defaults {
namespace {

using namespace support;
using namespace std::string_literals;

const auth::Config official{1, "tavrelholm", "play.example:25565"};
const auth::Config unofficial{1, "friends", "play.example:25565"};

// The fixtures are spelt out in bytes, so that they owe nothing to the code under test.

std::string text(std::string_view bytes) {
    return "\0"s + static_cast<char>(bytes.size()) + std::string(bytes);
}

std::string tag(char type, std::string_view name, const std::string& payload) {
    return type + text(name) + payload;
}

std::string server(std::string_view name, std::string_view ip, char hidden = 0) {
    return tag(8, "name", text(name)) + tag(8, "ip", text(ip)) + tag(1, "hidden", {hidden});
}

std::string servers(const std::vector<std::string>& entries) {
    std::string list = "\x0a\0\0\0"s + static_cast<char>(entries.size());
    for (const std::string& entry : entries)
        list += entry + '\0';
    return tag(9, "servers", list);
}

std::string document(const std::string& members, std::string_view root_name = "") {
    return tag(10, root_name, members + '\0');
}

const std::string ours = server("Tavrelholm", official.address);

struct ServerList : testing::Test {
    TempDir game;
    fs::path file = game / "servers.dat";

    /// The file after seeding; a second seeding must find nothing left to do.
    std::string seeded(const std::string& before, const auth::Config& config) {
        write_file(file, before);
        const SeedOutcome outcome = must(seed_server_list(game.path(), config));
        EXPECT_EQ(outcome == SeedOutcome::Preserved, read_file(file) == before);
        EXPECT_EQ(must(seed_server_list(game.path(), config)), SeedOutcome::Preserved);
        return read_file(file);
    }
};

TEST_F(ServerList, IsCreatedWhenMissingOrEmpty) {
    must(seed_server_list(game.path(), unofficial));
    EXPECT_EQ(read_file(file), document(servers({server("Tavrel", unofficial.address)})));
    EXPECT_EQ(seeded(document(tag(9, "servers", "\0\0\0\0\0"s)), official), document(servers({ours})));
}

TEST_F(ServerList, KeepsUnknownTagsTheirOrderAndModifiedUtf8) {
    const std::string emoji_and_nul = "\xed\xa0\xbd\xed\xb8\x80\xc0\x80";
    const std::string unknown = tag(12, "z", "\0\0\0\1abcdefgh"s) + tag(5, "nan", "\x7f\xc0\0\1"s) +
                                tag(10, emoji_and_nul, tag(9, "lists", "\x09\0\0\0\1\2\0\0\0\1hi"s) + '\0') +
                                tag(7, "a", "\0\0\0\2hi"s) + tag(11, "i", "\0\0\0\1four"s);
    const std::string theirs = unknown + server(emoji_and_nul, "other.example");
    const std::string last = tag(3, "last", "four");

    EXPECT_EQ(seeded(document(unknown + servers({theirs, server("Old", "play.example", 1) + unknown}) + last, "root"),
                     official),
              document(unknown + servers({theirs, ours + unknown}) + last, "root"));
}

TEST_F(ServerList, FindsAndMendsTheServersEntry) {
    using Entries = std::vector<std::string>;
    const std::string respelt = server("Mine", " PLAY.example. ");
    const std::string hidden = server("Hidden", official.address, 1);
    const std::string other_port = server("Tavrel", "play.example:443");
    const std::string own_local = server("Mine", "localhost");
    const Entries obsolete{server("Tavrel", "localhost"), own_local, server("Tavrel Local Test", "[::1]:25566"),
                           server("Tavrelholm", deployment::former_game_server), ours};
    const std::tuple<auth::Config, Entries, Entries> cases[] = {
        {official, {respelt}, {ours}},
        {unofficial, {respelt}, {respelt}},
        {unofficial, {hidden}, {server("Hidden", official.address)}},
        {official, {hidden, respelt}, {hidden, ours}},
        {official, {other_port, ""}, {other_port, "", ours}},
        {official, obsolete, {own_local, ours}},
        {unofficial, obsolete, obsolete},
    };
    for (const auto& [config, before, after] : cases)
        EXPECT_EQ(seeded(document(servers(before)), config), document(servers(after)));
}

TEST_F(ServerList, AFileThatIsNotUnderstoodIsLeftAlone) {
    const std::string sound = document(servers({server("Mine", "other.example")}));
    std::string too_deep;
    for (int i = 0; i < 100'000; ++i)
        too_deep += tag(10, "", "");
    std::vector<std::string> cases{sound + '\0',
                                   too_deep + std::string(100'000, '\0'),
                                   document(tag(8, "servers", text("no list"))),
                                   document(tag(9, "servers", "\1\0\0\0\1x"s)),
                                   document(tag(9, "endless", "\0\xff\xff\xff\xff"s)),
                                   document(tag(13, "unknown type", ""))};
    for (std::size_t length = 0; length < sound.size(); ++length)
        cases.push_back(sound.substr(0, length));

    for (const std::string& bytes : cases) {
        write_file(file, bytes);
        EXPECT_TRUE(failed(seed_server_list(game.path(), official), ErrorKind::Invalid, "не соответствует формату"));
        EXPECT_TRUE(read_file(file) == bytes);
    }
}

} // namespace
} // namespace game::client_defaults
