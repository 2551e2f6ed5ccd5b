#include "draw.h"

#include <cstdlib>

#include "random.h"

int CompareAscending(const void* first, const void* second)
{
    return *static_cast<const std::int32_t*>(first) - *static_cast<const std::int32_t*>(second);
}

// Rank r becomes the r-th free number by stepping over every drawn number at
// or below the running value. This is exact only because the drawn numbers are
// visited smallest first: once one lies above the value, all later ones do too.
// Hence the sort after every stage.
void PlaceRank(PickedNumbers& picked, int stage, std::int32_t rank)
{
    std::int32_t value = rank + 1;
    for (int j = 0; j < stage; ++j) {
        if (picked[j] <= value)
            ++value;
    }
    picked[stage] = value;
    if (stage > 0)
        std::qsort(picked, static_cast<std::size_t>(stage) + 1, sizeof picked[0], CompareAscending);
}

void DrawNumbers(PickedNumbers& picked)
{
    for (int stage = 0; stage < kNumberCount; ++stage)
        PlaceRank(picked, stage, RandomBelow(kNumberMax - stage));
}
