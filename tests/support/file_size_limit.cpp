#include "support/files.h"

#include <csignal>
#include <utility>

#include <sys/resource.h>

namespace support {
namespace {

std::uint64_t exchange_limit(std::uint64_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const std::uint64_t previous = std::exchange(limit.rlim_cur, bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    return previous;
}

} // namespace

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) : usual_(exchange_limit(bytes)) {
    std::signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit() {
    exchange_limit(usual_);
}

} // namespace support
