#ifndef TESSAVRO_BENCH_TIMING_H
#define TESSAVRO_BENCH_TIMING_H

// What the benchmarks time with: seconds on the steady clock, and the median of runs.

#include <algorithm>
#include <chrono>
#include <vector>

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The median time of `runs` runs of work.
template <typename Work>
double Median(int runs, Work work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(Seconds(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

#endif
