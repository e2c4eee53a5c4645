#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

// The C library's renames, as the program sees them: each one that succeeds is appended to the file that RENAMES_LOG
// names, as "SOURCE\tTARGET\n" with absolute paths, one write of each line, so that the threads and processes that
// share the file never mix their lines. The program's own definitions win over the library's for every caller, the
// standard library's file system included, and the library's own are called through the next definition.

namespace {

/// The path as the process finds it now, relative to `folder` as the call takes it.
std::string absolute(int folder, const char* path) {
    if (path[0] == '/')
        return path;
    std::array<char, 4096> buffer{};
    if (folder == AT_FDCWD) {
        if (::getcwd(buffer.data(), buffer.size()) == nullptr)
            return path;
    } else {
        const std::string link = "/proc/self/fd/" + std::to_string(folder);
        if (::readlink(link.c_str(), buffer.data(), buffer.size() - 1) <= 0)
            return path;
    }
    return std::string(buffer.data()) + "/" + path;
}

void tell(int from_folder, const char* from, int to_folder, const char* to) {
    const char* log = std::getenv("RENAMES_LOG");
    if (log == nullptr)
        return;
    const std::string line = absolute(from_folder, from) + '\t' + absolute(to_folder, to) + '\n';
    const int file = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    std::ignore = ::write(file, line.data(), line.size());
    ::close(file);
}

template <typename Function>
Function* next(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
    static auto* const real = next<int(const char*, const char*)>("rename");
    const int result = real(from, to);
    if (result == 0)
        tell(AT_FDCWD, from, AT_FDCWD, to);
    return result;
}

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) noexcept {
    static auto* const real = next<int(int, const char*, int, const char*)>("renameat");
    const int result = real(from_folder, from, to_folder, to);
    if (result == 0)
        tell(from_folder, from, to_folder, to);
    return result;
}

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned flags) noexcept {
    static auto* const real = next<int(int, const char*, int, const char*, unsigned)>("renameat2");
    const int result = real(from_folder, from, to_folder, to, flags);
    if (result == 0)
        tell(from_folder, from, to_folder, to);
    return result;
}
