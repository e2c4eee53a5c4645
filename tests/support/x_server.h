#pragma once

#include <sys/types.h>

namespace support {

/// An X server without a window manager that nothing else uses. `DISPLAY` names it from its start on.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

private:
    pid_t pid_ = -1;
};

} // namespace support
