#pragma once

#include <chrono>
#include <thread>

namespace support {

/// Polls until `condition` holds; false after a time that only a hang reaches.
[[nodiscard]] bool eventually(auto condition) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

} // namespace support
