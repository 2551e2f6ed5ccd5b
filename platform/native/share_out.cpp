/*
 * Starts one thread a part and joins them all before returning, so what the parts wrote is
 * complete by then.
 */
#include "share_out.h"

#include <thread>
#include <vector>

int PartsAtOnce()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // 0 means the count is unknown.
    return cores > 0 ? static_cast<int>(cores) : 1;
}

void ShareOut(int parts, const std::function<void(int part)>& work)
{
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(parts));
    for (int part = 0; part < parts; ++part)
        workers.emplace_back(work, part);
    for (std::thread& worker : workers)
        worker.join();
}
