#include "support/namespaces.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace support {

std::optional<std::string> enter_namespaces() {
    const auto write = [](const char* file, const std::string& text) -> std::optional<std::string> {
        std::ofstream out(file);
        out << text;
        out.close();
        if (!out)
            return fmt::format("cannot write \"{}\" to {}: {}", text, file, std::strerror(errno));
        return std::nullopt;
    };
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return fmt::format("unshare(CLONE_NEWUSER | CLONE_NEWNS) failed: {}", std::strerror(errno));
    if (auto failure = write("/proc/self/setgroups", "deny"))
        return failure;
    if (auto failure = write("/proc/self/uid_map", fmt::format("0 {} 1", uid)))
        return failure;
    if (auto failure = write("/proc/self/gid_map", fmt::format("0 {} 1", gid)))
        return failure;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return fmt::format("cannot make the mounts private: {}", std::strerror(errno));
    return std::nullopt;
}

} // namespace support
