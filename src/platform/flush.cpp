#include "platform/flush.h"

#include <cerrno>

namespace platform {
namespace {

/// The answers with which a volume says that it does not take such a request at all, as opposed to failing it.
bool is_refusal(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == EINVAL || error == ENOTTY;
}

} // namespace

base::IoResult<> flush_as_far_as_taken(const base::Descriptor& file, const FlushRequest& request) {
    for (const FlushReach reach : {FlushReach::Medium, FlushReach::Barrier, FlushReach::Drive}) {
        if (base::uninterrupted([&] { return request(file.get(), reach); }) == 0)
            return {};
        if (!is_refusal(errno))
            break;
    }
    return base::last_error();
}

} // namespace platform
