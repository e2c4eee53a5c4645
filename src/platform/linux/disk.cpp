#include "platform/disk.h"

#include <unistd.h>

namespace platform {

base::IoResult<> full_flush(const base::Descriptor& file) {
    if (base::uninterrupted([&] { return ::fsync(file.get()); }) != 0)
        return base::last_error();
    return {};
}

} // namespace platform
