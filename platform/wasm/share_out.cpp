// The module has one thread: the parts run one after another. The page shares
// the long count out over Web Workers instead, a module each.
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
