#include "platform/process_start.h"

#include <utility>

#include <libproc.h>
#include <sys/proc.h>

namespace platform {

std::expected<ProcessStart, ProcessFault> process_start(pid_t pid) {
    proc_bsdinfo info{};
    if (std::cmp_not_equal(::proc_pidinfo(pid, PROC_PIDTBSDINFO, 0, &info, sizeof info), sizeof info))
        return std::unexpected(ProcessFault::Unknown);
    if (std::cmp_not_equal(info.pbi_pid, pid) || info.pbi_start_tvsec == 0 || info.pbi_status == SZOMB)
        return std::unexpected(ProcessFault::Ended);
    return ProcessStart{info.pbi_start_tvsec, info.pbi_start_tvusec};
}

} // namespace platform
