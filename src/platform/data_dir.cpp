#include "platform/data_dir.h"

#include <cstdlib>

namespace platform {

std::expected<std::filesystem::path, std::string> data_dir() {
    const char* home = std::getenv("HOME");
    if (!home || *home != '/')
        return std::unexpected("Не найдена папка данных Tavrel Launcher.");
    return std::filesystem::path(home) / "Library/Application Support/TavrelLauncher";
}

} // namespace platform
