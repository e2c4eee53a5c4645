#include "base/descriptor.h"

#include <unistd.h>

namespace base {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

IoResult<Descriptor> Descriptor::open(const std::filesystem::path& path, int flags, mode_t mode) {
    const int descriptor = uninterrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
    if (descriptor < 0)
        return last_error();
    return Descriptor(descriptor);
}

void Descriptor::close() {
    if (descriptor_ >= 0)
        ::close(std::exchange(descriptor_, -1));
}

IoResult<std::string_view> Descriptor::read(std::span<char> buffer) const {
    const ssize_t count = uninterrupted([&] { return ::read(descriptor_, buffer.data(), buffer.size()); });
    if (count < 0)
        return last_error();
    return std::string_view(buffer.data(), count);
}

IoResult<> Descriptor::write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t count = uninterrupted([&] { return ::write(descriptor_, bytes.data(), bytes.size()); });
        if (count < 0)
            return last_error();
        if (count == 0)
            return std::unexpected(std::make_error_code(std::errc::io_error));
        bytes.remove_prefix(count);
    }
    return {};
}

IoResult<> Descriptor::seek(std::uint64_t offset) const {
    if (::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0)
        return last_error();
    return {};
}

IoResult<> Descriptor::truncate(std::uint64_t length) const {
    if (uninterrupted([&] { return ::ftruncate(descriptor_, static_cast<off_t>(length)); }) != 0)
        return last_error();
    return {};
}

} // namespace base
