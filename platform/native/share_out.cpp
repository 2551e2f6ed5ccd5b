/*
 * Tells how many parts can run at once, and runs numbered parts on threads, returning once all
 * have ended. ShareOut gives each part its own thread. ShareOutInOrder has at most `threads`
 * workers draw parts from a shared counter, while the calling thread passes ended parts to take in
 * ascending order. One mutex guards the counters and flags.
 */
#include "share_out.h"

#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

int PartsAtOnce()
{
    // The cores this process may run on, which taskset and a container's limits
    // narrow; hardware_concurrency counts the machine's.
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return CPU_COUNT(&cores);
    // Reached when the mask cannot be read; this count may be 0, for unknown, hence the 1.
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? static_cast<int>(all) : 1;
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

void ShareOutInOrder(std::int64_t parts, int threads, const std::function<void(std::int64_t part)>& work,
                     const std::function<void(std::int64_t part)>& take, const std::function<void()>& waiting)
{
    const int slots = InOrderSlots(threads);
    std::mutex lock;
    std::condition_variable changed;
    std::int64_t next = 0;   // the next part to start
    std::int64_t taken = 0;  // the parts taken
    std::vector<char> ended(static_cast<std::size_t>(slots));
    const auto run = [&] {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            // Keeps two parts out of one slot: with 4 slots and 2 parts taken, parts up to 5 may
            // start, and part 5 reuses the slot of part 1.
            changed.wait(held, [&] { return next >= parts || next < taken + slots; });
            if (next >= parts)
                return;
            const std::int64_t part = next++;
            held.unlock();
            work(part);
            held.lock();
            ended[static_cast<std::size_t>(part % slots)] = 1;
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (std::int64_t i = 0; i < threads && i < parts; ++i)
        workers.emplace_back(run);
    for (std::int64_t part = 0; part < parts; ++part) {
        char& done = ended[static_cast<std::size_t>(part % slots)];
        std::unique_lock<std::mutex> held(lock);
        // While this part is unfinished, waiting runs about every 100 ms, without the lock so that
        // workers can go on.
        while (!changed.wait_for(held, std::chrono::milliseconds(100), [&] { return done != 0; })) {
            held.unlock();
            if (waiting)
                waiting();
            held.lock();
        }
        done = 0;
        held.unlock();
        take(part);
        held.lock();
        // Raised only after take returns: sooner, part + slots could start in this slot during the
        // take.
        ++taken;
        changed.notify_all();
    }
    for (std::thread& worker : workers)
        worker.join();
}
