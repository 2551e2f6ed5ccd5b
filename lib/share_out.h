#ifndef TESSAVRO_LIB_SHARE_OUT_H
#define TESSAVRO_LIB_SHARE_OUT_H

// How long work is shared out is the platform's business: natively over
// threads; in the page's module one part after another, as the page runs its
// parts in Web Workers of its own instead.

#include <cstdint>
#include <functional>

// How many parts run at once: the cores this process may run on, at least 1.
int PartsAtOnce();

// Runs work(0) .. work(parts-1), each on a thread of its own where the
// platform has threads, and returns when all have ended. Parts must not share
// what they write.
void ShareOut(int parts, const std::function<void(int part)>& work);

// How many parts ShareOutInOrder holds at a time, run or being run but not yet taken.
constexpr int InOrderSlots(int threads)
{
    return 2 * threads;
}

// Runs work(part) for part 0 .. parts-1 on up to `threads` threads at once,
// and take(part) on the calling thread, in order of part, each once its work
// has ended. A part's work starts only once the part InOrderSlots(threads)
// before it has been taken, so that part % InOrderSlots(threads) names a slot
// that is the part's own from its work to its take. While it waits, the
// calling thread calls waiting(), if given, every 100 ms. Where the platform
// has no threads, each part's work and then its take, one part after another.
void ShareOutInOrder(std::int64_t parts, int threads, const std::function<void(std::int64_t part)>& work,
                     const std::function<void(std::int64_t part)>& take, const std::function<void()>& waiting = {});

#endif
