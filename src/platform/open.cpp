#include "platform/open.h"

#include "base/try.h"
#include "platform/spawn.h"

namespace platform {

base::IoResult<ExitStatus> open_in_desktop(const std::string& target) {
    // No pipes: the application that the opener starts would hold them open for as long as it runs.
    const Command command{.program = spawn::opener,
                          .arguments = {target},
                          .input = Stdio::null(),
                          .output = Stdio::null(),
                          .errors = Stdio::null()};
    Child opener = TRY(Child::spawn(command));
    return opener.wait();
}

} // namespace platform
