#include "game/java/supervisor.h"

#include "base/text.h"
#include "game/files.h"
#include "game/java/command.h"
#include "platform/file_names.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <future>
#include <mutex>
#include <span>

namespace game::java {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t max_line_bytes = 65'536;
constexpr std::size_t max_report_characters = 180;
constexpr std::chrono::milliseconds report_interval{350};

/// The words with which the child may report ENOSPC: the system's in the child's own locale, which Java takes from
/// its environment, and in English, which a program prints that keeps the POSIX locale. The launcher's locale may be
/// another: a character type that is not UTF-8 becomes UTF-8 in a Java child.
std::array<std::string, 2> full_disk_words(const platform::Command& job) {
    return {"No space left on device", platform::child_error_text(job.environment.value(), ENOSPC)};
}

/// Copies one output stream of the child into the log.
class PipeLog {
public:
    PipeLog(const base::Descriptor& log, std::span<const std::string> full_disk_words, LineReport report)
        : log_(log), full_disk_words_(full_disk_words), report_(std::move(report)) {}

    /// Closes the pipe even on failure, so that the child cannot block on a stream that nobody reads.
    Result<void> copy(base::Descriptor& source) {
        const base::Descriptor pipe = std::move(source);
        std::array<char, 8 << 10> buffer;
        while (true) {
            const auto bytes = TRY(pipe.read(buffer));
            if (bytes.empty())
                return line_.empty() ? Result<void>() : finish_line();
            TRY(take(bytes));
        }
    }

    /// Whether the child said so in this run: the log may hold such lines of earlier runs.
    bool told_of_full_disk() const { return told_of_full_disk_; }

private:
    Result<void> take(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto piece = bytes.substr(0, std::min(bytes.find('\n'), bytes.size() - 1) + 1);
            bytes.remove_prefix(piece.size());
            line_.append(piece);
            if (line_.size() > max_line_bytes)
                line_.replace(max_line_bytes, std::string::npos, "\n");
            if (piece.ends_with('\n'))
                TRY(finish_line());
        }
        return {};
    }

    Result<void> finish_line() {
        const auto line = base::text::lossy_utf8(std::exchange(line_, {}));
        told_of_full_disk_ = told_of_full_disk_ || std::ranges::any_of(full_disk_words_, [&](const auto& words) {
                                 return line.contains(words);
                             });
        TRY(log_.write_all(line));
        if (const auto now = Clock::now(); now > next_report_) {
            report_(std::string(base::text::first_scalars(base::text::trim(line), max_report_characters)));
            next_report_ = now + report_interval;
        }
        return {};
    }

    const base::Descriptor& log_;
    std::span<const std::string> full_disk_words_;
    LineReport report_;
    std::string line_;
    bool told_of_full_disk_ = false;
    Clock::time_point next_report_ = Clock::time_point::min();
};

platform::Command job_of(const LoggedRun& run) {
    auto job = command(run.java);
    job.arguments = run.arguments;
    job.working_folder = run.working_folder;
    job.input = platform::Stdio::null();
    job.output = job.errors = platform::Stdio::pipe();
    // Otherwise a process that the child started would survive the kill and hold the pipes open.
    job.own_process_group = true;
    return job;
}

/// How the child ended, unless it was cancelled or ran out of time.
Result<platform::ExitStatus> await_end(platform::Child& child, const LoggedRun& run, const Cancel& cancel) {
    const auto status = TRY(child.wait_for(run.time_limit, cancel.token()));
    if (!status && cancel.cancelled())
        return fail(ErrorKind::Cancelled, "Установка отменена; незавершённые файлы сохранены.");
    if (!status)
        return invalid("Превышено время работы процесса. Журнал: {}", files::java_path(run.log));
    return *status;
}

/// A child that failed on a full disk is told as every other full disk is, so that the player frees space instead of
/// reading the log.
Error failure(const platform::ExitStatus& status, const LoggedRun& run, bool on_full_disk) {
    if (on_full_disk) {
        Error full_disk(std::make_error_code(std::errc::no_space_on_device));
        full_disk.message += fmt::format(". Подробности: {}", files::java_path(run.log));
        return full_disk;
    }
    return Error::invalid(fmt::format("Процесс завершился с кодом {}. Подробности: {}",
                                      status.code ? std::to_string(*status.code) : "неизвестно",
                                      files::java_path(run.log)));
}

} // namespace

Result<void> run_logged(const LoggedRun& run, const Cancel& cancel, const LineReport& report) {
    TRY(files::create_folders(run.log.parent_path()));
    const auto log = TRY(base::Descriptor::open(run.log, O_WRONLY | O_CREAT | O_APPEND));
    const auto job = job_of(run);
    const auto full_disk = full_disk_words(job);
    auto child = TRY(platform::Child::spawn(job));

    std::mutex reporting;
    const auto report_in_turn = [&](std::string line) {
        const std::scoped_lock guard(reporting);
        report(std::move(line));
    };
    PipeLog output_log(log, full_disk, report_in_turn);
    PipeLog errors_log(log, full_disk, report_in_turn);
    auto output = std::async(std::launch::async, [&] { return output_log.copy(child.output()); });
    auto errors = std::async(std::launch::async, [&] { return errors_log.copy(child.errors()); });

    const auto ended = await_end(child, run, cancel);
    child.kill();
    std::ignore = child.wait();
    TRY(output.get());
    TRY(errors.get());
    const auto status = TRY(ended);
    if (!status.success())
        return std::unexpected(failure(status, run, output_log.told_of_full_disk() || errors_log.told_of_full_disk()));
    return {};
}

} // namespace game::java
