#include "base/embedded.h"

#include <QDirIterator>
#include <QResource>

#include <algorithm>

namespace base {
namespace {

QString resource_path(std::string_view path) {
    return ":/" + QString::fromUtf8(path);
}

} // namespace

std::string_view embedded(std::string_view path) {
    const QResource resource(resource_path(path));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        qFatal("%s is not embedded", std::string(path).c_str());
    return {reinterpret_cast<const char*>(resource.data()), static_cast<std::size_t>(resource.size())};
}

std::vector<std::string> embedded_files(std::string_view folder) {
    const QDir root(resource_path(folder));
    std::vector<std::string> paths;
    for (QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        paths.push_back(root.relativeFilePath(it.next()).toStdString());
    std::ranges::sort(paths);
    return paths;
}

} // namespace base
