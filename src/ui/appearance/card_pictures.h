#pragma once

#include <QHash>
#include <QImage>
#include <QUrl>

#include <filesystem>
#include <mutex>
#include <vector>

class QQmlEngine;

namespace ui {

/// The cards' pictures, each decoded once and kept as a square of twice the size that a card shows. Any thread may use
/// this.
class CardPictures {
public:
    /// Decodes the file unless that has been tried before. A picture whose header tells of one far larger than a card
    /// is not decoded at all, and counts as no picture.
    void load(const std::filesystem::path& file);

    /// Forgets the pictures of all other files. Called with the files of the cards now listed, it keeps what is held
    /// to one picture a card, however often the catalog changes its addresses.
    void keep_only(const std::vector<std::filesystem::path>& files);

    /// The source for an `Image`; empty unless the file has been loaded and is a picture.
    QUrl url(const std::filesystem::path& file) const;

    /// How many decoded pictures are held.
    std::size_t held() const;

    /// Lets `engine`, which this must outlive, resolve those sources.
    void provide_to(QQmlEngine& engine) const;

    QImage image(const QString& id) const;

private:
    mutable std::mutex mutex_;
    /// By the file's stem, which is the digest of the picture's address. Null for a file that could not be decoded.
    QHash<QString, QImage> images_;
};

} // namespace ui
