#ifndef TESSAVRO_LIB_SHARE_OUT_H
#define TESSAVRO_LIB_SHARE_OUT_H

// How the odds' long count is shared out is the platform's business: natively
// over threads; in the page's module one part after another, as the page runs
// its parts in Web Workers of its own instead.

#include <functional>

// How many parts run at once: the cores there are, at least 1.
int PartsAtOnce();

// Runs work(0) .. work(parts-1), each on a thread of its own where the
// platform has threads, and returns when all have ended. Parts must not share
// what they write.
void ShareOut(int parts, const std::function<void(int part)>& work);

#endif
