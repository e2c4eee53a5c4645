#include "ui/appearance/card_pictures.h"

#include "ui/core/convert.h"

#include <QImageReader>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QSet>

#include <algorithm>

namespace ui {
namespace {

constexpr int kept_side = 160;
/// Far more than a card shows. A picture that is larger is refused by its header: decoding a few of those would hold
/// the add-ons' worker for minutes and take hundreds of megabytes.
constexpr int max_side = 2048;

class Provider : public QQuickImageProvider {
public:
    explicit Provider(const CardPictures& pictures) : QQuickImageProvider(Image), pictures_(pictures) {}

    QImage requestImage(const QString& id, QSize* size, const QSize&) override {
        QImage image = pictures_.image(id);
        *size = image.size();
        return image;
    }

private:
    const CardPictures& pictures_;
};

QString id_of(const std::filesystem::path& file) {
    return to_qt(file.stem().native());
}

QImage decode(const std::filesystem::path& file) {
    QImageReader reader(to_qt(file.native()), "png");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > max_side || size.height() > max_side)
        return {};
    QImage whole = reader.read();
    if (whole.isNull())
        return whole;
    const int side = std::min(whole.width(), whole.height());
    return whole.copy((whole.width() - side) / 2, (whole.height() - side) / 2, side, side)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(kept_side, kept_side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void CardPictures::load(const std::filesystem::path& file) {
    const QString id = id_of(file);
    std::unique_lock lock(mutex_);
    if (images_.contains(id))
        return;
    lock.unlock();
    const QImage decoded = decode(file);
    lock.lock();
    images_.insert(id, decoded);
}

void CardPictures::keep_only(const std::vector<std::filesystem::path>& files) {
    QSet<QString> kept;
    for (const auto& file : files)
        kept.insert(id_of(file));
    const std::scoped_lock lock(mutex_);
    images_.removeIf([&](const decltype(images_)::iterator& entry) { return !kept.contains(entry.key()); });
}

QUrl CardPictures::url(const std::filesystem::path& file) const {
    const QString id = id_of(file);
    return image(id).isNull() ? QUrl() : QUrl("image://addon/" + id);
}

void CardPictures::provide_to(QQmlEngine& engine) const {
    engine.addImageProvider("addon", new Provider(*this));
}

std::size_t CardPictures::held() const {
    const std::scoped_lock lock(mutex_);
    return std::ranges::count_if(images_, [](const QImage& image) { return !image.isNull(); });
}

QImage CardPictures::image(const QString& id) const {
    const std::scoped_lock lock(mutex_);
    return images_.value(id);
}

} // namespace ui
