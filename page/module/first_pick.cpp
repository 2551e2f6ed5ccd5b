// The picker's first pick alone, for the page to show before its whole module is in:
// the same seeding and draw as tv_picker_start (api.cpp), and nothing more, so that it
// is small enough to compile at once.
#include <cstdint>

#include "draw.h"
#include "random.h"

namespace {
PickedNumbers Picked;
}

// The pick shown on opening at a clock reading, whole seconds since 1970 (modulo 2^32,
// as the program seeds): five numbers, ascending.
extern "C" __attribute__((export_name("tv_first_pick"))) const std::int32_t* tv_first_pick(double second)
{
    SeedRandom(static_cast<std::uint32_t>(static_cast<std::int64_t>(second)));
    DrawNumbers(Picked);
    return Picked;
}
