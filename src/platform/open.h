#pragma once

#include "platform/child.h"

namespace platform {

/// Shows an absolute path in the file manager, or a web address in the browser: runs /usr/bin/open on macOS and the
/// xdg-open found in PATH on Linux, and waits for it to finish.
base::IoResult<ExitStatus> open_in_desktop(const std::string& target);

} // namespace platform
