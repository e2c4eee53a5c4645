#include "game/parallel.h"

#include "base/stop.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

namespace game {

Result<void> in_parallel(std::size_t count, const Cancel& cancel, const std::function<Result<void>(std::size_t)>& work,
                         const std::function<void(std::size_t)>& done) {
    std::vector<std::promise<Result<void>>> promises(count);
    std::vector<std::future<Result<void>>> outcomes;
    outcomes.reserve(count);
    for (auto& promise : promises)
        outcomes.push_back(promise.get_future());

    std::atomic<std::size_t> next = 0;
    const auto take_work = [&] {
        for (auto index = next++; index < count; index = next++)
            promises[index].set_value(work(index));
    };
    std::vector<base::Thread> workers(std::min<std::size_t>(count, std::max(1U, std::thread::hardware_concurrency())));
    for (auto& worker : workers)
        worker = base::Thread(take_work);

    for (std::size_t index = 0; index < count; ++index) {
        if (auto outcome = cancel.cancelled() ? cancel.check() : outcomes[index].get(); !outcome) {
            next = count;
            return outcome;
        }
        done(index);
    }
    return {};
}

} // namespace game
