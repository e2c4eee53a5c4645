#include "profile/skin/decode.h"
#include "profile/skin/preview.h"
#include "profile/stored_skin.h"

#include "support/results.h"
#include "support/skins/skins.h"

#include <zlib.h>

namespace profile::skin {
namespace {

using namespace support;
using testing::HasSubstr;

constexpr std::size_t after_header = 33;
constexpr std::size_t end_chunk_size = 12;

std::string big_endian(std::size_t number) {
    return {char(number >> 24), char(number >> 16), char(number >> 8), char(number)};
}

std::string chunk(const std::string& type, const std::string& data = {}) {
    const std::string covered = type + data;
    return big_endian(data.size()) + covered +
           big_endian(crc32_z(0, reinterpret_cast<const Bytef*>(covered.data()), covered.size()));
}

std::string flipped(std::string bytes, std::size_t at) {
    bytes[at] ^= 1;
    return bytes;
}

class SkinFile : public testing::Test {
protected:
    std::string with(const std::string& extra) const { return head + extra + body + chunk("IEND"); }
    std::string padded_to(std::size_t size) const {
        return with(chunk("juNk", std::string(size - png.size() - 12, 'x')));
    }

    const std::string png = to_png(coordinate_picture());
    const std::string head = png.substr(0, after_header);
    const std::string body = png.substr(after_header, png.size() - after_header - end_chunk_size);
};

TEST_F(SkinFile, EachKindOfDamageHasItsOwnMessage) {
    const std::string header_data = png.substr(16, 13);
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"too short", png.substr(0, 23), "настоящий PNG"},
        {"too long", padded_to(max_png_bytes + 1), "настоящий PNG"},
        {"signature", flipped(png, 1), "настоящий PNG"},
        {"no header first", png.substr(0, 8) + body, "настоящий PNG"},
        {"size, ahead of the checksum", flipped(to_png(coordinate_picture(32, 32)), 30), "Размер скина"},
        {"height", to_png(coordinate_picture(64, 48)), "Размер скина"},
        {"cut in the header", png.substr(0, 30), "PNG обрезан"},
        {"cut in a chunk", png.substr(0, png.size() - 20), "PNG обрезан"},
        {"length that wraps round", with(big_endian(0xfffffff8) + "juNk0000"), "PNG обрезан"},
        {"long header", png.substr(0, 8) + chunk("IHDR", header_data + "x") + body, "статический"},
        {"second header", with(chunk("IHDR", header_data)), "статический"},
        {"acTL", with(chunk("acTL", "12345678")), "статический"},
        {"fcTL", with(chunk("fcTL")), "статический"},
        {"fdAT", with(chunk("fdAT")), "статический"},
        {"header checksum", flipped(png, 30), "сумма блока"},
        {"comment checksum", with(flipped(chunk("tEXt", "note"), 9)), "сумма блока"},
        {"no end", head + body, "блока завершения"},
        {"trailing byte", png + "x", "Некорректное завершение"},
        {"end with data", head + body + chunk("IEND", "x"), "Некорректное завершение"},
        {"no pixels", head + chunk("IEND"), "Некорректное завершение"},
        {"bad pixels", head + chunk("IDAT", "not deflated") + chunk("IEND"), "неверную контрольную сумму"},
    };
    for (const auto& [name, bytes, message] : cases)
        EXPECT_THAT(message_of(decode(bytes, false)), HasSubstr(message)) << name;

    EXPECT_EQ(must(decode(padded_to(max_png_bytes), false)), must(decode(png, false)));
}

TEST_F(SkinFile, NoShortenedFileIsAccepted) {
    for (std::size_t length = 0; length < png.size(); ++length)
        ASSERT_FALSE(decode(std::string(png, 0, length), false)) << length;
}

TEST(SkinPixels, EveryColourTypeGivesAnOpaqueBaseAndKeepsTheOverlayAsItIs) {
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 0));
    picture.setPixel(40, 8, qRgba(201, 102, 53, 7));
    for (const auto format : {QImage::Format_ARGB32, QImage::Format_RGBA64, QImage::Format_Indexed8}) {
        QImage converted = picture.convertToFormat(format);
        if (format == QImage::Format_Indexed8)
            converted = picture.convertToFormat(format, {picture.pixel(0, 0), picture.pixel(40, 8)});
        const Image image = must(decode(to_png(converted), false));
        for (const Point base : {Point{8, 8}, Point{63, 31}, Point{16, 48}, Point{47, 63}})
            EXPECT_EQ(image.at(base.x, base.y), (Rgba{10, 20, 30, 255})) << format;
        for (const Point overlay : {Point{32, 0}, Point{20, 36}, Point{15, 48}, Point{48, 63}})
            EXPECT_EQ(image.at(overlay.x, overlay.y).a, 0) << format;
        EXPECT_EQ(image.at(40, 8), (Rgba{201, 102, 53, 7})) << format;
    }
}

TEST(SkinPixels, ALegacySkinGetsMirroredLeftLimbs) {
    const std::string png = to_png(coordinate_picture(64, 32));
    EXPECT_THAT(message_of(decode(png, true)), HasSubstr("Для Slim нужен скин 64×64"));

    const Image image = must(decode(png, false));
    // The top left pixel of each face of a left limb, and where in the right limb's net it comes from.
    const std::pair<Point, Point> corners[] = {{{4, 0}, {7, 0}}, {{8, 0}, {11, 0}}, {{0, 4}, {11, 4}},
                                               {{4, 4}, {7, 4}}, {{8, 4}, {3, 4}},  {{12, 4}, {15, 4}}};
    for (const auto& [to, source] : corners) {
        EXPECT_EQ(image.at(16 + to.x, 48 + to.y), from(source.x, 16 + source.y));
        EXPECT_EQ(image.at(32 + to.x + 3, 48 + to.y + 3), from(40 + source.x - 3, 16 + source.y + 3));
    }
    EXPECT_EQ(image.at(20, 36), Rgba{});
    EXPECT_EQ(image.at(52, 52), Rgba{});
}

TEST(SkinPixels, OnlyALegacySkinLosesASolidHat) {
    const auto hat_with = [](int height, int one_alpha) {
        QImage picture = coordinate_picture(64, height);
        picture.setPixel(63, 15, qRgba(0, 0, 0, one_alpha));
        return must(decode(to_png(picture), false)).at(40, 8);
    };
    EXPECT_EQ(hat_with(32, 128), Rgba{});
    EXPECT_EQ(hat_with(32, 127), from(40, 8));
    EXPECT_EQ(hat_with(64, 255), from(40, 8));
}

TEST(SkinPreview, PlacesEachLimb) {
    const Image image = must(decode(to_png(coordinate_picture()), false));
    const Preview classic = render(image, false);
    const Preview slim = render(image, true);
    const std::pair<Rgba, Rgba> pixels[] = {
        {classic.head.at(0, 0), from(40, 8)},     {classic.front.at(8, 2), from(40, 8)},
        {classic.front.at(8, 10), from(20, 36)},  {classic.front.at(4, 10), from(44, 36)},
        {classic.front.at(16, 10), from(52, 52)}, {classic.front.at(8, 22), from(4, 36)},
        {classic.front.at(12, 22), from(4, 52)},  {classic.back.at(8, 2), from(56, 8)},
        {classic.back.at(8, 10), from(32, 36)},   {classic.back.at(4, 10), from(60, 52)},
        {classic.back.at(16, 10), from(52, 36)},  {classic.back.at(8, 22), from(12, 52)},
        {classic.back.at(12, 22), from(12, 36)},  {slim.front.at(5, 10), from(44, 36)},
        {slim.back.at(5, 10), from(59, 52)},      {slim.back.at(16, 10), from(51, 36)},
        {slim.front.at(4, 10), Rgba{}},           {slim.front.at(19, 10), Rgba{}},
    };
    for (int row = 0; const auto& [drawn, expected] : pixels)
        EXPECT_EQ(drawn, expected) << "row " << row++;
}

TEST(SkinPreview, BlendsTheOverlayExactly) {
    Image image;
    image.at(8, 8) = {200, 100, 0, 255};
    for (int alpha = 0; alpha <= 255; ++alpha) {
        image.at(40, 8) = {200, 0, 255, std::uint8_t(alpha)};
        const Rgba expected{200, std::uint8_t(100 * (255 - alpha) / 255), std::uint8_t(alpha), 255};
        ASSERT_EQ(render(image, false).head.at(0, 0), expected) << alpha;
    }
}

TEST(StoredSkinRecord, IsCheckedBeforeItIsTrusted) {
    const auto complaint = [](auto damage) {
        StoredSkin stored = custom_skin(plain_skin(Qt::red, 32), "classic", 0);
        damage(stored);
        return message_of(check_stored_skin(stored));
    };
    const auto with_base64 = [&](std::string text) { return complaint([&](auto& s) { s.png_base64 = text; }); };
    EXPECT_TRUE(succeeded(check_stored_skin(standard_skin(0))));
    EXPECT_EQ(complaint([](auto& s) { s.model = "Slim"; }), "Некорректный ответ системы скинов.");
    EXPECT_EQ(complaint([](auto& s) { s.revision = -1; }), "Некорректный ответ системы скинов.");
    EXPECT_EQ(with_base64(std::string(349'529, 'A')), "Некорректный ответ системы скинов.");
    EXPECT_EQ(with_base64(std::string(349'528, 'A')), "Не совпала контрольная сумма скина.");
    for (const char* text : {"QQ", "QR==", "QQ==\n", "Q-_Q"})
        EXPECT_EQ(with_base64(text), "Некорректные данные скина.") << text;
    EXPECT_THAT(complaint([](auto& s) { s.model = "slim"; }), HasSubstr("Для Slim нужен"));
}

} // namespace
} // namespace profile::skin
