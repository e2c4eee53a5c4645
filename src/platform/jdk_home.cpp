#include "platform/jdk_home.h"

#include "base/stop.h"
#include "base/text.h"
#include "platform/child.h"

namespace platform {

std::optional<std::filesystem::path> jdk_home(const base::StopToken& stop) {
    const auto answer = run({.program = "/usr/libexec/java_home", .arguments = {"-F", "-v", "21", "-a", "arm64"}},
                            std::chrono::minutes(1), stop);
    if (!answer || !answer->status.success() || !base::text::is_utf8(answer->output))
        return std::nullopt;
    const auto home = base::text::trim(answer->output);
    if (!home.starts_with('/'))
        return std::nullopt;
    return home;
}

} // namespace platform
