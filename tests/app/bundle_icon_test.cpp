#include "platform/child.h"
#include "support/files.h"

#include <QImage>
#include <gtest/gtest.h>

#include <map>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::uint32_t big_endian_at(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

platform::Output draw(const fs::path& svg, const fs::path& icns) {
    auto drawn = platform::run({.program = BUNDLE_ICON_PROGRAM, .arguments = {svg, icns}}, 60s);
    if (!drawn)
        throw std::runtime_error("tavrel-bundle-icon did not run: " + drawn.error().message());
    return *drawn;
}

TEST(BundleIcon, HoldsTheLauncherIconAtEachSizeThatMacOsShowsItAt) {
    const support::TempDir folder;
    const auto drawn = draw(LAUNCHER_SVG, folder / "TavrelLauncher.icns");
    ASSERT_TRUE(drawn.status.success()) << drawn.errors;
    const std::string icns = support::read_file(folder / "TavrelLauncher.icns");

    ASSERT_EQ(icns.substr(0, 4), "icns");
    ASSERT_EQ(big_endian_at(icns, 4), icns.size());
    std::map<std::string, int> sides;
    for (std::size_t at = 8; at < icns.size();) {
        const std::string type = icns.substr(at, 4);
        const std::uint32_t length = big_endian_at(icns, at + 4);
        ASSERT_GE(length, 8);
        ASSERT_LE(at + length, icns.size());
        const QImage image = QImage::fromData(QByteArray(icns.data() + at + 8, length - 8), "png");
        SCOPED_TRACE(type);
        ASSERT_EQ(image.width(), image.height());
        sides[type] = image.width();
        // The light letter in the middle of the violet hexagon, which leaves the corners bare.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor("#f2f2f4"));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        at += length;
    }
    const std::map<std::string, int> expected = {
        {"icp4", 16},  {"icp5", 32},  {"ic11", 32},  {"ic12", 64},  {"ic07", 128},
        {"ic13", 256}, {"ic08", 256}, {"ic14", 512}, {"ic09", 512}, {"ic10", 1024},
    };
    EXPECT_EQ(sides, expected);
}

TEST(BundleIcon, RefusesWhatIsNoSvgAndLeavesTheIconThatWasThere) {
    const support::TempDir folder;
    support::write_file(folder / "launcher.svg", "<html>no icon</html>");
    support::write_file(folder / "TavrelLauncher.icns", "the icon before");
    const auto drawn = draw(folder / "launcher.svg", folder / "TavrelLauncher.icns");
    EXPECT_EQ(drawn.status.code, 1);
    EXPECT_NE(drawn.errors.find("is no SVG that Qt can draw"), std::string::npos) << drawn.errors;
    EXPECT_EQ(support::read_file(folder / "TavrelLauncher.icns"), "the icon before");
}

} // namespace
