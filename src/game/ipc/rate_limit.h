#pragma once

#include <chrono>
#include <deque>

namespace game::ipc {

/// Lets ten requests through in any minute. One that it turns away does not count.
class RateLimit {
public:
    bool admit(std::chrono::steady_clock::time_point now) {
        while (!admitted_.empty() && now - admitted_.front() > period)
            admitted_.pop_front();
        if (admitted_.size() >= requests_per_period)
            return false;
        admitted_.push_back(now);
        return true;
    }

private:
    static constexpr std::chrono::minutes period{1};
    static constexpr std::size_t requests_per_period = 10;

    std::deque<std::chrono::steady_clock::time_point> admitted_;
};

} // namespace game::ipc
