// Timing shared by the benchmarks. A figure is the best of a few rounds, and
// a round is the CPU time of the calling thread (user and system, page faults
// included), so time the machine gives to other work does not count. Each
// benchmark prints its goal beside its figure with bench_goal().
#pragma once

#include <algorithm>
#include <chrono>
#include <stdio.h>
#include <time.h>

// Milliseconds on the steady clock since `start`.
inline double bench_ms_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// CPU time used by the calling thread so far, in milliseconds.
inline double bench_thread_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The shortest of `rounds` runs of run(), in milliseconds of this thread's
// CPU time; prepare() runs before each of them, untimed.
template <typename Prepare, typename Run>
double bench_best_ms(int rounds, Prepare prepare, Run run)
{
    double best = 1e30;
    for (int i = 0; i < rounds; i++) {
        prepare();
        const double start = bench_thread_cpu_ms();
        run();
        best = std::min(best, bench_thread_cpu_ms() - start);
    }
    return best;
}

template <typename Run>
double bench_best_ms(int rounds, Run run)
{
    return bench_best_ms(rounds, [] {}, run);
}

// Prints "goal: <what>: met" or "... NOT met" and returns whether it was.
inline bool bench_goal(const char *what, bool met)
{
    printf("  goal: %s: %s\n", what, met ? "met" : "NOT met");
    return met;
}
