// Timing shared by the benchmarks: each figure is the best of a few rounds,
// so a round slowed by other work on the machine does not count.
#pragma once

#include <algorithm>
#include <chrono>

// Milliseconds on the steady clock since `start`.
inline double bench_ms_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The shortest of `rounds` runs of run(), in milliseconds; prepare() runs
// before each of them, untimed.
template <typename Prepare, typename Run>
double bench_best_ms(int rounds, Prepare prepare, Run run)
{
    double best = 1e30;
    for (int i = 0; i < rounds; i++) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, bench_ms_since(start));
    }
    return best;
}

template <typename Run>
double bench_best_ms(int rounds, Run run)
{
    return bench_best_ms(rounds, [] {}, run);
}
