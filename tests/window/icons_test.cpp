#include "shell_fixture.h"
#include "ui/widgets/icon_provider.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>

namespace {

namespace fs = std::filesystem;

/// The launcher with no image plugin within its reach, as in a bundle that carries none: only those that put its
/// window on the screen.
class Icons : public ShellTest {
protected:
    Icons() {
        const fs::path installed = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
        for (const char* kind : {"platforms", "xcbglintegrations"})
            fs::create_directory_symlink(installed / kind, plugins_ / kind);
        QCoreApplication::setLibraryPaths({QString::fromStdString(plugins_.path())});
    }

private:
    support::TempDir plugins_;
};

/// The pixels that show anything, and among them those that are not `colour`.
std::pair<int, int> shown(const QImage& picture, QColor colour = {}) {
    int pixels = 0;
    int others = 0;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            ++pixels;
            others += colour.isValid() && pixel.rgb() != colour.rgb();
        }
    }
    return {pixels, others};
}

TEST_F(Icons, AreDrawnWithNoImagePlugin) {
    ASSERT_FALSE(QImageReader::supportedImageFormats().contains("svg")) << "an image plugin is within reach";
    start_signed_in();

    const QStringList files = QDir(":/assets/icons").entryList({"*.svg"});
    ASSERT_GE(files.size(), 10);
    ui::IconProvider provider;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QSize size;
        const QImage own = provider.requestImage(file.chopped(4) + "/00000000", &size, {40, 40});
        ASSERT_EQ(size, QSize(40, 40));
        const auto [pixels, none] = shown(own);
        EXPECT_GT(pixels, 40);
        // Tinted, the same shape in that colour alone.
        const QImage white = provider.requestImage(file.chopped(4) + "/ffffffff", &size, {40, 40});
        EXPECT_EQ(shown(white, Qt::white), std::make_pair(pixels, 0));
    }

    EXPECT_GT(shown(QGuiApplication::windowIcon().pixmap(64).toImage()).first, 1000);

    // The button of the page on show is lit, and its icon white: nothing else of it is nearly so.
    const QImage button = screenshot("icons").copy(rect_of("Главная").toRect());
    int whites = 0;
    for (int y = 0; y < button.height(); ++y) {
        for (int x = 0; x < button.width(); ++x) {
            const QColor pixel = button.pixelColor(x, y);
            whites += std::min({pixel.red(), pixel.green(), pixel.blue()}) > 0xe0;
        }
    }
    EXPECT_GT(whites, 10);
}

} // namespace
