#include "profile/skin/decode.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <zlib.h>

namespace profile::skin {
namespace {

constexpr std::string_view signature = "\x89PNG\r\n\x1a\n";
constexpr std::size_t header_length = 13;
/// The length, the type and the checksum around a chunk's data.
constexpr std::size_t chunk_frame = 12;
constexpr int legacy_height = 32;

std::uint32_t big_endian(std::string_view bytes, std::size_t offset) {
    std::uint32_t number = 0;
    for (const char byte : bytes.substr(offset, 4))
        number = number << 8 | static_cast<std::uint8_t>(byte);
    return number;
}

struct Chunk {
    /// All of it, frame included.
    std::string_view bytes;

    std::string_view type() const { return bytes.substr(4, 4); }
    std::size_t length() const { return bytes.size() - chunk_frame; }

    bool is_intact() const {
        const std::string_view covered = bytes.substr(4, length() + 4);
        return crc32_z(0, reinterpret_cast<const Bytef*>(covered.data()), covered.size()) ==
               big_endian(bytes, bytes.size() - 4);
    }

    /// A capital first letter marks the chunks that no decoder may skip.
    bool affects_pixels() const { return (type().front() & 0x20) == 0 || type() == "tRNS"; }
};

auth::Result<int> declared_height(std::string_view png, bool slim) {
    if (png.size() < 24 || png.size() > max_png_bytes || !png.starts_with(signature) || png.substr(12, 4) != "IHDR")
        return auth::fail("Выберите настоящий PNG-скин размером не больше 256 КБ.");
    const std::uint32_t height = big_endian(png, 20);
    if (big_endian(png, 16) != Image::width || (height != Image::height && height != legacy_height))
        return auth::fail("Размер скина должен быть 64×64 или 64×32.");
    if (height == legacy_height && slim)
        return auth::fail("Скин 64×32 поддерживает Classic. Для Slim нужен скин 64×64.");
    return static_cast<int>(height);
}

/// Takes one sound chunk off the front of `rest`.
auth::Result<Chunk> take_chunk(std::string_view& rest, bool first) {
    if (rest.size() < chunk_frame)
        return auth::fail("PNG не содержит корректного блока завершения.");
    const std::size_t length = big_endian(rest, 0);
    if (length > rest.size() - chunk_frame)
        return auth::fail("PNG обрезан или содержит неверную длину блока.");
    const Chunk chunk{rest.substr(0, chunk_frame + length)};
    const std::string_view type = chunk.type();
    if (first ? length != header_length : type == "IHDR" || type == "acTL" || type == "fcTL" || type == "fdAT")
        return auth::fail("Нужен статический PNG-скин с корректным заголовком.");
    if (!chunk.is_intact())
        return auth::fail("PNG повреждён: контрольная сумма блока не совпала.");
    rest.remove_prefix(chunk.bytes.size());
    return chunk;
}

/// Walks every chunk and returns the file without its metadata, which can be compressed and inflate a thousandfold.
auth::Result<std::string> checked_pixel_chunks(std::string_view png) {
    std::string kept(signature);
    std::string_view rest = png.substr(signature.size());
    bool has_image_data = false;
    for (bool first = true;; first = false) {
        const Chunk chunk = TRY(take_chunk(rest, first));
        if (chunk.affects_pixels())
            kept += chunk.bytes;
        has_image_data |= chunk.type() == "IDAT";
        if (chunk.type() != "IEND")
            continue;
        if (chunk.length() != 0 || !rest.empty() || !has_image_data)
            return auth::fail("Некорректное завершение PNG.");
        return kept;
    }
}

auth::Result<Image> read_pixels(std::string_view png, int height) {
    QByteArray bytes = QByteArray::fromRawData(png.data(), static_cast<qsizetype>(png.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    // Asked to guess, the reader would first load every image plugin there is.
    reader.setAutoDetectImageFormat(false);
    const QImage decoded = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (decoded.isNull())
        return auth::fail("PNG повреждён или имеет неверную контрольную сумму.");
    if (decoded.size() != QSize(Image::width, height))
        return auth::fail("Размеры PNG не совпали с заголовком.");
    Image image;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < Image::width; ++x) {
            const QRgb pixel = decoded.pixel(x, y);
            image.at(x, y) = {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel)),
                              std::uint8_t(qAlpha(pixel))};
        }
    }
    return image;
}

void for_each_pixel(Image& image, Rect area, auto visit) {
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            visit(image.at(x, y));
}

void mirror_limb(Image& image, const Part& from, const Part& to) {
    constexpr std::pair<Side, Side> faces[] = {
        {&Part::top, &Part::top},   {&Part::bottom, &Part::bottom}, {&Part::front, &Part::front},
        {&Part::back, &Part::back}, {&Part::left, &Part::right},    {&Part::right, &Part::left},
    };
    for (const auto& [from_side, to_side] : faces) {
        const Rect source = (from.*from_side)(from.base);
        const Rect target = (to.*to_side)(to.base);
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
                image.at(target.x + x, target.y + y) = image.at(source.x + source.width - 1 - x, source.y + y);
    }
}

/// Old skins often fill the unused hat with a solid colour, which would hide the face.
void clear_solid_hat(Image& image) {
    constexpr Rect hat{32, 0, 32, 16};
    bool solid = true;
    for_each_pixel(image, hat, [&](Rgba pixel) { solid &= pixel.a >= 128; });
    if (solid)
        for_each_pixel(image, hat, [](Rgba& pixel) { pixel = {}; });
}

void widen_legacy(Image& image) {
    constexpr Figure classic = figure(false);
    mirror_limb(image, classic.right_leg, classic.left_leg);
    mirror_limb(image, classic.right_arm, classic.left_arm);
    clear_solid_hat(image);
}

void make_base_opaque(Image& image) {
    for (const Rect area : {Rect{0, 0, 32, 16}, Rect{0, 16, 64, 16}, Rect{16, 48, 32, 16}})
        for_each_pixel(image, area, [](Rgba& pixel) { pixel.a = 255; });
}

} // namespace

auth::Result<Image> decode(std::string_view png, bool slim) {
    const int height = TRY(declared_height(png, slim));
    const std::string checked = TRY(checked_pixel_chunks(png));
    Image image = TRY(read_pixels(checked, height));
    if (height == legacy_height)
        widen_legacy(image);
    make_base_opaque(image);
    return image;
}

} // namespace profile::skin
