#pragma once

#include <QString>

#include <filesystem>
#include <string_view>

/// Between the window's text and everyone else's. The way back from `QString` to text is `toStdString()`.
namespace ui {

/// Invalid UTF-8 is replaced. For a path, pass `path.native()`.
inline QString to_qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::filesystem::path to_path(const QString& text) {
    return text.toStdString();
}

} // namespace ui
