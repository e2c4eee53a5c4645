#include "bench.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

namespace bench {
namespace {

using Registry = std::map<std::string_view, std::function<Comparison()>>;

Registry& registry() {
    static Registry benchmarks;
    return benchmarks;
}

double median(std::vector<double> figures) {
    std::ranges::sort(figures);
    return figures[figures.size() / 2];
}

bool report(std::string_view name, const std::function<Comparison()>& run) {
    try {
        const auto [ours, reference, unit] = run();
        fmt::print("{0} ours={1:.1f}{3} reference={2:.1f}{3} ratio={4:.2f}\n", name, ours, reference, unit,
                   ours / reference);
        std::fflush(stdout);
        return true;
    } catch (const std::exception& error) {
        fmt::print(stderr, "{} failed: {}\n", name, error.what());
        return false;
    }
}

int usage() {
    fmt::print(stderr, "usage: tavrel-bench [NAME], where NAME is one of:\n");
    for (const auto& [name, run] : registry())
        fmt::print(stderr, "  {}\n", name);
    return 2;
}

} // namespace

Benchmark::Benchmark(std::string_view name, std::function<Comparison()> run) {
    registry().emplace(name, std::move(run));
}

Measure timed(std::function<void()> work) {
    return [work = std::move(work)] {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
}

Comparison compare(const Measure& ours, const Measure& reference, int rounds, std::string_view unit) {
    ours();
    reference();
    std::vector<double> our_figures;
    std::vector<double> reference_figures;
    for (int round = 0; round < rounds; ++round) {
        our_figures.push_back(ours());
        reference_figures.push_back(reference());
    }
    return {median(our_figures), median(reference_figures), unit};
}

std::filesystem::path program(std::string_view name) {
    return std::filesystem::read_symlink("/proc/self/exe").replace_filename(name);
}

} // namespace bench

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && !bench::registry().contains(argv[1])))
        return bench::usage();
    bool all_ran = true;
    for (const auto& [name, run] : bench::registry()) {
        if (argc == 1 || name == argv[1])
            all_ran &= bench::report(name, run);
    }
    return all_ran ? EXIT_SUCCESS : EXIT_FAILURE;
}
