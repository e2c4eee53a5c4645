#include "game/shell.h"

#include "game/files.h"
#include "platform/file_names.h"
#include "platform/open.h"

namespace game::shell {

Result<std::string> directory(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    if (error || !files::is_folder(resolved))
        return fail(ErrorKind::Io, "Не удалось открыть папку «{}»: {}", files::java_path(path),
                    error ? platform::error_text(error) : "по этому пути находится файл, а не папка");
    return files::java_path(resolved);
}

Result<int> open_folder(const fs::path& path) {
    const std::string folder = TRY(directory(path));
    const auto status = platform::open_in_desktop(folder);
    if (!status)
        return fail(ErrorKind::Io, "Finder не открыл папку «{}»: {}", folder, platform::error_text(status.error()));
    if (!status->success())
        return fail(ErrorKind::Io, "Finder не открыл папку «{}» ({})", folder, status->text());
    return *status->code;
}

} // namespace game::shell
