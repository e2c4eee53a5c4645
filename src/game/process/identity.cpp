#include "game/process/identity.h"

#include "game/files.h"
#include "platform/process_start.h"

namespace game::process {

namespace {

constexpr std::uint64_t marker_limit = 256;
constexpr std::string_view marker_file = "launcher-game.json";
const files::SavedRecord marker_record(files::RecordFolder::Client, marker_file);

std::unexpected<Error> io_error(std::string_view text) {
    return fail(ErrorKind::Io, "Ошибка файлов: {}", text);
}

} // namespace

Result<ProcessIdentity> ProcessIdentity::of(pid_t pid) {
    if (pid < 1)
        return io_error("Недопустимый PID игры");
    const auto start = platform::process_start(pid);
    if (start)
        return ProcessIdentity{pid, start->seconds, start->micros};
    if (start.error() == platform::ProcessFault::Ended)
        return io_error("Процесс JVM больше не работает");
    return io_error("Не удалось определить время запуска JVM");
}

bool ProcessIdentity::alive() const {
    return of(pid) == *this;
}

Result<fs::path> marker_path(const fs::path& root) {
    return files::safe_join(root, marker_file);
}

Result<ProcessIdentity> write_marker(const fs::path& marker, pid_t pid) {
    const auto identity = TRY(ProcessIdentity::of(pid));
    TRY(files::write_json(marker, identity));
    return identity;
}

Result<std::optional<ProcessIdentity>> attached(const fs::path& root) {
    const fs::path marker = TRY(marker_path(root));
    const auto metadata = TRY(files::checked_metadata(marker));
    if (!metadata || !metadata->is_file() || metadata->size > marker_limit)
        return std::nullopt;
    const auto identity = files::read_json_limited<ProcessIdentity>(marker);
    if (!identity || !identity->alive())
        return std::nullopt;
    return *identity;
}

} // namespace game::process
