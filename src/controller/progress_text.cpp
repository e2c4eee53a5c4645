#include "controller/progress_text.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::controller {

double fraction_done(const download::Progress& report) {
    if (report.total_bytes.value_or(0) == 0)
        return 0;
    return std::min(1.0, static_cast<double>(report.done_bytes) / static_cast<double>(*report.total_bytes));
}

std::string detail_line(const download::Progress& report) {
    // Work that counts steps puts its small count where downloads put their bytes.
    constexpr std::uint64_t most_steps = 100'000;

    if (!report.total_bytes)
        return report.detail;
    const bool transferring = report.bytes_per_second > 0;
    if (!transferring && *report.total_bytes <= most_steps)
        return fmt::format("{}/{} этапов · {}", report.done_files, report.total_files, report.detail);

    auto line = fmt::format("{}/{} файлов · {:.1f}/{:.1f} МБ", report.done_files, report.total_files,
                            mebibytes(report.done_bytes), mebibytes(*report.total_bytes));
    if (transferring)
        line += fmt::format(" · {:.1f} МБ/с", mebibytes(report.bytes_per_second));
    return line;
}

} // namespace game::controller
