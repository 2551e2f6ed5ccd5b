// The module has one thread: the parts run one after another. The page shares
// long work out over Web Workers instead, a module each.
#include "share_out.h"

int PartsAtOnce()
{
    return 1;
}

void ShareOut(int parts, const std::function<void(int part)>& work)
{
    for (int part = 0; part < parts; ++part)
        work(part);
}

void ShareOutInOrder(std::int64_t parts, int, const std::function<void(std::int64_t part)>& work,
                     const std::function<void(std::int64_t part)>& take, const std::function<void()>&)
{
    for (std::int64_t part = 0; part < parts; ++part) {
        work(part);
        take(part);
    }
}
