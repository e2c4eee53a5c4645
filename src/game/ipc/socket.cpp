#include "game/ipc/socket.h"

#include "game/files.h"

#include <sys/stat.h>
#include <unistd.h>

namespace game::ipc {

namespace {

// Short, and not below TMPDIR: the whole path of a socket must fit into about a hundred bytes.
constexpr const char* folder_prefix = "/tmp/tl-auth-";
constexpr const char* socket_name = "s";

} // namespace

Result<Socket> Socket::prepare() {
    const std::string nonce = TRY(files::nonce());
    const fs::path folder = folder_prefix + nonce;
    if (::mkdir(folder.c_str(), S_IRWXU) != 0)
        return base::last_error();
    auto descriptor = base::Descriptor::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!descriptor) {
        ::rmdir(folder.c_str());
        return std::unexpected(descriptor.error());
    }
    return Socket(folder, std::move(*descriptor));
}

Socket::~Socket() {
    if (!descriptor_)
        return;
    ::unlinkat(descriptor_.get(), socket_name, 0);
    if (folder_is_ours())
        ::rmdir(folder_.c_str());
}

fs::path Socket::path() const {
    return folder_ / socket_name;
}

Result<platform::LocalSocket> Socket::listen() const {
    auto listener = TRY(platform::LocalSocket::listen(path()));
    if (::fchmodat(descriptor_.get(), socket_name, S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0)
        return base::last_error();
    return listener;
}

bool Socket::folder_is_ours() const {
    struct stat named {};
    struct stat opened {};
    return ::lstat(folder_.c_str(), &named) == 0 && ::fstat(descriptor_.get(), &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

} // namespace game::ipc
