#include "platform/process_start.h"

#include "base/descriptor.h"
#include "base/text.h"

#include <array>
#include <charconv>
#include <string>

#include <unistd.h>

namespace platform {

namespace {

/// Empty when the file cannot be read.
std::string read_proc(const std::string& name) {
    const auto file = base::Descriptor::open("/proc/" + name, O_RDONLY);
    std::array<char, 4096> buffer{};
    return std::string(file ? file->read(buffer).value_or("") : "");
}

/// Linux counts a start from the boot, and its idea of when that was moves whenever the clock is set. The random
/// identifier of the boot takes that time's place: it stays put, and still tells one boot from the next.
std::uint64_t boot_mark() {
    const std::string boot_id = read_proc("sys/kernel/random/boot_id");
    std::uint32_t mark = 0;
    std::from_chars(boot_id.data(), boot_id.data() + boot_id.size(), mark, 16);
    return mark;
}

} // namespace

std::expected<ProcessStart, ProcessFault> process_start(pid_t pid) {
    // Fields are counted from the end of the program's name, which may itself hold spaces and brackets.
    constexpr std::size_t state_field = 1;
    constexpr std::size_t start_field = 20;

    const std::string stat = read_proc(std::to_string(pid) + "/stat");
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos)
        return std::unexpected(ProcessFault::Unknown);
    const auto fields = base::text::split(std::string_view(stat).substr(name_end), ' ');
    const auto ticks =
        fields.size() > start_field ? base::text::parse_number<std::uint64_t>(fields[start_field]) : std::nullopt;
    if (!ticks)
        return std::unexpected(ProcessFault::Unknown);
    if (fields[state_field] == "Z" || fields[state_field] == "X")
        return std::unexpected(ProcessFault::Ended);

    const auto per_second = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
    return ProcessStart{boot_mark() + *ticks / per_second, *ticks % per_second * 1'000'000 / per_second};
}

} // namespace platform
