#include "bundle_icon/icns.h"

#include <QSaveFile>

#include <cstdio>

/// tavrel-bundle-icon SVG ICNS: writes the icon of the macOS bundle from the launcher's SVG, since a Mac's own tools
/// for it read no SVG.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tavrel-bundle-icon SVG ICNS\n", stderr);
        return 2;
    }
    const auto icns = bundle_icon::icns_from_svg(QString::fromLocal8Bit(argv[1]));
    if (!icns) {
        std::fprintf(stderr, "tavrel-bundle-icon: %s\n", icns.error().c_str());
        return 1;
    }
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(*icns) != icns->size() || !out.commit()) {
        std::fprintf(stderr, "tavrel-bundle-icon: cannot write %s: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
