#pragma once

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <pthread.h>

namespace support {

/// Runs `work` on a thread of its own with a stack of `bytes`, as small as those that some systems give a thread.
template <class Work>
auto on_small_stack(std::size_t bytes, Work work) {
    struct Run {
        Work& work;
        std::optional<std::invoke_result_t<Work&>> result;
    } run{work, std::nullopt};
    const auto body = [](void* argument) -> void* {
        auto& run = *static_cast<Run*>(argument);
        run.result.emplace(run.work());
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_t thread;
    if (::pthread_attr_init(&attributes) != 0 || ::pthread_attr_setstacksize(&attributes, bytes) != 0 ||
        ::pthread_create(&thread, &attributes, body, &run) != 0)
        throw std::runtime_error("cannot start a thread with a small stack");
    ::pthread_attr_destroy(&attributes);
    ::pthread_join(thread, nullptr);
    return std::move(run.result).value();
}

} // namespace support
