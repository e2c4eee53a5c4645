#include "profile/stored_skin.h"

#include "base/digest.h"
#include "base/embedded.h"
#include "profile/skin/decode.h"

#include <QByteArray>

namespace profile {
namespace {

constexpr std::size_t max_base64_length = (skin::max_png_bytes + 2) / 3 * 4;

std::string to_base64(std::string_view bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

std::optional<std::string> from_base64(const std::string& text) {
    std::string bytes = QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
    // Qt forgives stray characters and missing padding; only the canonical form survives the way back.
    return to_base64(bytes) == text ? std::optional(std::move(bytes)) : std::nullopt;
}

} // namespace

StoredSkin custom_skin(std::string_view png, std::string model, std::int64_t revision) {
    return {to_base64(png), std::move(model), base::sha256(png), revision, true};
}

StoredSkin standard_skin(std::int64_t revision) {
    StoredSkin standard = custom_skin(base::embedded("skin/standard.png"), "classic", revision);
    standard.custom = false;
    return standard;
}

auth::Result<skin::Image> check_stored_skin(const StoredSkin& stored) {
    if (!is_model(stored.model) || stored.revision < 0 || stored.png_base64.size() > max_base64_length)
        return auth::fail("Некорректный ответ системы скинов.");
    const auto png = from_base64(stored.png_base64);
    if (!png)
        return auth::fail("Некорректные данные скина.");
    if (base::sha256(*png) != stored.sha256)
        return auth::fail("Не совпала контрольная сумма скина.");
    return skin::decode(*png, stored.slim());
}

} // namespace profile
