#pragma once

#include <expected>
#include <utility>

/// Yields the value of a `std::expected`, or returns its error from the enclosing function:
///
///     TRY(cancel.check());
///     const auto bytes = TRY(read(path));
///
/// Use it for a whole statement or a whole initialiser. Inside a braced list or among other arguments GCC may skip
/// the destructors of the temporaries made before the early return.
#define TRY(...)                                                                                                       \
    ({                                                                                                                 \
        auto try_result = (__VA_ARGS__);                                                                               \
        if (!try_result) [[unlikely]]                                                                                  \
            return std::unexpected(std::move(try_result).error());                                                     \
        std::move(try_result).value();                                                                                 \
    })
