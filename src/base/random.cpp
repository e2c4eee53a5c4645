#include "base/random.h"

#include "base/text.h"

#include <algorithm>

#include <sys/random.h>

namespace base {

std::optional<std::string> random_bytes(std::size_t count) {
    constexpr std::size_t most_at_once = 256;
    std::string bytes(count, '\0');
    for (std::size_t done = 0; done < count; done += most_at_once)
        if (getentropy(bytes.data() + done, std::min(most_at_once, count - done)) != 0)
            return std::nullopt;
    return bytes;
}

std::optional<std::string> random_hex(std::size_t byte_count) {
    const auto bytes = random_bytes(byte_count);
    return bytes ? std::optional(text::to_hex(*bytes)) : std::nullopt;
}

} // namespace base
