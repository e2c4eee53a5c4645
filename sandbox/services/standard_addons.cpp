#include "sandbox/services/addon_catalog.h"

#include <zlib.h>

#include <array>

namespace sandbox {
namespace {

/// Eight rows of eight cells; "." is the background, and "a" to "c" are the other colours.
struct Sprite {
    std::string_view cells;
    std::array<std::uint32_t, 4> colours;
};

std::string big_endian(std::uint64_t number, int bytes = 4) {
    std::string out;
    while (bytes-- > 0)
        out += static_cast<char>(number >> (8 * bytes));
    return out;
}

std::string png_chunk(const std::string& name, const std::string& body) {
    const std::string content = name + body;
    return big_endian(body.size()) + content +
           big_endian(crc32_z(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
}

std::string deflated(const std::string& bytes) {
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    return out.substr(0, size);
}

/// A PNG of the sprite with a margin of one cell.
std::string draw(const Sprite& sprite) {
    constexpr std::size_t cell = 16;
    constexpr std::size_t side = 10 * cell;
    std::string rows;
    for (std::size_t y = 0; y < side; ++y) {
        rows += '\0';
        for (std::size_t x = 0; x < side; ++x) {
            const bool inside = std::min(x, y) >= cell && std::max(x, y) < side - cell;
            const char mark = inside ? sprite.cells.at((y / cell - 1) * 9 + x / cell - 1) : '.';
            rows += static_cast<char>(mark == '.' ? 0 : mark - 'a' + 1);
        }
    }
    std::string palette;
    for (const auto colour : sprite.colours)
        palette += big_endian(colour, 3);
    const std::string eight_bit_palette("\x08\x03\0\0\0", 5);
    return "\x89PNG\r\n\x1a\n" + png_chunk("IHDR", big_endian(side) + big_endian(side) + eight_bit_palette) +
           png_chunk("PLTE", palette) + png_chunk("IDAT", deflated(rows)) + png_chunk("IEND", "");
}

// clang-format off
constexpr Sprite owl     {".a....a. .aaaaaa. .cbaabc. .aabbaa. aaaaaaaa a.abba.a ..aaaa.. ..a..a..", {0x2b2144, 0xc8743c, 0x5fc9a8, 0xf6ecff}};
constexpr Sprite bricks  {"aaab.aab bbbb.bbb ........ ab.aaaab cb.bbccb ........ aaaab.ab bccbb.bb", {0x2f3338, 0x9aa0a6, 0x747a80, 0x6a9a4c}};
constexpr Sprite tree    {"..aaaa.. .aabaaa. aaaaabaa abaaaaaa .aacaba. ...cc... ...cc... ..cccc..", {0x9fd3e8, 0x3f8f45, 0x7cc95e, 0x6e4a2c}};
constexpr Sprite lantern {"...aa... ..a..a.. ..aaaa.. .abbbba. .abccba. .abccba. .abbbba. ..aaaa..", {0x1d1b33, 0x6d6a80, 0xf29b38, 0xfff0a8}};
constexpr Sprite feather {".....aaa ....aaba ...aabaa ..aabaa. ..abaa.. ..baa... .c...... c.......", {0x3d6f8f, 0xf2f2f4, 0xb8c4d0, 0xd9b77a}};
constexpr Sprite chest   {"........ .aaaaaa. abbbbbba abbccbba aaaccaaa abbbbbba abbbbbba aaaaaaaa", {0x40342a, 0x5c3a1a, 0xb07a34, 0xe0e0e0}};
constexpr Sprite sunset  {"........ ...aa... ..aaaa.. .aaaaaa. bbbbbbbb cbaaaabc cccbbccc ccbccbcc", {0xc0587e, 0xffd27a, 0x7a4a9c, 0x43307a}};
constexpr Sprite moon    {"..aaa..b .aaa.... aaa..b.. aaa..... aaa....b aaaa..a. .aaaaaa. ..cccc..", {0x141a3a, 0xe8ecff, 0x9db4ff, 0xaab2d8}};
constexpr Sprite cloud   {".....cc. ....cccc ..aaaccc .aaaaac. aaaaaaaa abaaaaba .bbbbbb. ........", {0x5aa9e6, 0xffffff, 0xcfe2f3, 0xffe066}};
constexpr Sprite map     {"aaaaaaaa abbaaaca abbbacac aabaaaca aaacaaaa aacaabba acaabbba aaaaaaaa", {0x4a3826, 0xe8d5a3, 0x7fb069, 0xc0392b}};
constexpr Sprite boot    {".cccc... .aaaa... .aaba... .aaaa... .aabaa.. .aaaaaaa .aaaaaaa .bbb.bbb", {0x35553f, 0xa9713f, 0x4a2f1a, 0xefe3cf}};
constexpr Sprite bolt    {"....aab. ...aab.. ..aab... .aaaaaab ....aab. ...aab.. ..ab.... .c......", {0x4b3a96, 0xffe066, 0xf2a33c, 0xffffff}};
// clang-format on

} // namespace

std::vector<AddonCatalog::Addon> standard_addons() {
    const AddonCatalog::File library{"wayfarer-lib-2.0.jar", make_mod("wayfarer_lib")};
    // clang-format off
    return {
        {"totem-korvash", "Тотем Korvash", "Автор: Tavrelholm\nМедная сова вместо тотема бессмертия.",
         "resource", "textures", true, {{"Totem_Korvash.zip"}}, draw(owl)},
        {"mossy-stone", "Замшелый камень", "Автор: Ильмар\nСтарая кладка, трещины и мох для крепостей и подземелий.",
         "resource", "textures", true, {{"Mossy_Stone.zip", make_resource_pack("mossy-stone")}}, draw(bricks)},
        {"swaying-leaves", "Живая листва", "Автор: Веснянка\nЛиства, трава и ёлки качаются на ветру.",
         "resource", "animations", false, {{"Swaying_Leaves.zip", make_resource_pack("swaying-leaves")}}, draw(tree)},
        {"warm-lanterns", "Тёплые фонари", "Автор: Огнеслав\nПламя фонарей, свечей и костров мерцает мягче, а по вечерам в окнах деревень загорается свет, который видно издалека.",
         "resource", "animations", true, {{"Warm_Lanterns.zip", make_resource_pack("warm-lanterns")}}, draw(lantern)},
        {"featherweight", "Featherweight 8x", "Упрощённые текстуры для слабых компьютеров.",
         "resource", "optimization", false, {{"Featherweight.zip", make_resource_pack("featherweight")}}, draw(feather)},
        {"old-chests", "Старые сундуки", "Автор: Ильмар\nСделан для прежней версии игры.",
         "resource", "textures", false, {{"Old_Chests.zip", make_resource_pack("old-chests", 15)}}, draw(chest)},
        {"amber-dusk", "Amber Dusk", "Автор: Заряна\nДолгие закаты, мягкие тени и отражения в воде.",
         "shader", "textures", true, {{"Amber_Dusk.zip", make_shader_pack("amber-dusk")}}, draw(sunset)},
        {"moonlit", "Лунная ночь", "Автор: Заряна\nЗвёздное небо и туман в низинах.",
         "shader", "textures", false, {{"Moonlit.zip", make_shader_pack("moonlit")}}, draw(moon)},
        {"clear-sky", "Ясное небо", "Лёгкий шейдер: только облака и солнечные лучи.",
         "shader", "optimization", false, {{"Clear_Sky.zip", make_shader_pack("clear-sky")}}, draw(cloud)},
        {"trail-map", "Карта странника", "Автор: Мастерская Wayfarer\nМини-карта с метками и пройденным путём.",
         "mod", "other", true, {{"trail-map-1.4.jar", make_mod("trail_map")}, library}, draw(map)},
        {"quiet-steps", "Тихие шаги", "Автор: Мастерская Wayfarer\nПлавная походка и следы на песке и снегу.",
         "mod", "animations", false, {{"quiet-steps-0.9.jar", make_mod("quiet_steps")}, library}, draw(boot)},
        {"swift-chunks", "Swift Chunks", "Автор: Ратибор\nБыстрее строит дальние участки мира.",
         "mod", "optimization", true, {{"swift-chunks-3.1.jar", make_mod("swift_chunks")}}, draw(bolt)},
        {"deep-view", "Полное погружение", "Игра в шлеме виртуальной реальности.",
         "mod", "vr", false, {{"deep-view-0.3.jar", make_mod("deep_view")}}},
    };
    // clang-format on
}

} // namespace sandbox
