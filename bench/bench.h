#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace bench {

/// The launcher's figure and that of the plainest other way to do the same, both measured now. Less is better.
struct Comparison {
    double ours = 0;
    double reference = 0;
    std::string_view unit = "ms";
};

/// Adds a line to the report. Failures throw.
///
///     const bench::Benchmark hashing("hash", [] { return bench::compare(timed(with_ours), timed(with_sha256sum)); });
struct Benchmark {
    Benchmark(std::string_view name, std::function<Comparison()> run);
};

/// Does some work once and returns its figure.
using Measure = std::function<double()>;

/// Measures the milliseconds that `work` takes.
Measure timed(std::function<void()> work);

/// The median of each side. They take turns, after one round that warms the caches, so that load hits both alike.
Comparison compare(const Measure& ours, const Measure& reference, int rounds = 5, std::string_view unit = "ms");

/// Another program of this build.
std::filesystem::path program(std::string_view name);

} // namespace bench
