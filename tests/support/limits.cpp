#include "support/files.h"

#include <csignal>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace support {
namespace {

std::uint64_t exchange_limit(decltype(RLIMIT_NOFILE) resource, std::uint64_t value) {
    rlimit limit{};
    getrlimit(resource, &limit);
    const std::uint64_t previous = std::exchange(limit.rlim_cur, value);
    setrlimit(resource, &limit);
    return previous;
}

} // namespace

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) : usual_(exchange_limit(RLIMIT_FSIZE, bytes)) {
    std::signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit() {
    exchange_limit(RLIMIT_FSIZE, usual_);
}

DescriptorLimit::DescriptorLimit(std::uint64_t count) : usual_(exchange_limit(RLIMIT_NOFILE, count)) {}

DescriptorLimit::~DescriptorLimit() {
    exchange_limit(RLIMIT_NOFILE, usual_);
}

int next_descriptor() {
    const int next = ::open("/dev/null", O_RDONLY);
    ::close(next);
    return next;
}

} // namespace support
