#pragma once

#include <cerrno>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>

namespace base {

template <class T = void>
using IoResult = std::expected<T, std::error_code>;

/// `errno` as the failure of an `IoResult` or a `game::Result`: `if (::link(a, b) != 0) return base::last_error();`
inline std::unexpected<std::error_code> last_error() {
    return std::unexpected(std::error_code(errno, std::generic_category()));
}

/// Repeats a system call for as long as a signal interrupts it.
auto uninterrupted(auto call) {
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}

/// Owns a file descriptor. Its calls are not interrupted by signals.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor() { close(); }

    /// open(2), always with O_CLOEXEC.
    static IoResult<Descriptor> open(const std::filesystem::path& path, int flags, mode_t mode = 0666);

    int get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }
    void close();

    /// One read: the part of `buffer` that it filled, which is empty at the end of the stream.
    IoResult<std::string_view> read(std::span<char> buffer) const;
    IoResult<> write_all(std::string_view bytes) const;

    IoResult<> seek(std::uint64_t offset) const;
    IoResult<> truncate(std::uint64_t length) const;

private:
    int descriptor_ = -1;
};

} // namespace base
