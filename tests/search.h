#ifndef TESSAVRO_TESTS_SEARCH_H
#define TESSAVRO_TESTS_SEARCH_H

#include <cstdint>
#include <utility>
#include <vector>

#include "draw.h"
#include "find.h"
#include "random.h"

// The starts a search finds: the second, and after which press (0: the pick on opening).
using Hits = std::vector<std::pair<std::int64_t, int>>;

inline NumberSet SetOf(const PickedNumbers& picked)
{
    NumberSet set = 0;
    for (std::int32_t v : picked)
        set |= NumberSet{1} << v;
    return set;
}

// The search done the plain way, as the program runs: seed with the second, then
// DrawNumbers press by press. What the fast search is held to.
inline Hits PlainSearch(NumberSet wanted, std::int64_t from, std::int64_t to, int presses)
{
    Hits hits;
    for (std::int64_t second = from; second <= to; ++second) {
        SeedRandom(static_cast<std::uint32_t>(second));
        for (int press = 0; press < presses; ++press) {
            PickedNumbers picked;
            DrawNumbers(picked);
            if (SetOf(picked) == wanted)
                hits.emplace_back(second, press);
        }
    }
    return hits;
}

inline Hits FastSearch(NumberSet wanted, std::int64_t from, std::int64_t to, int presses)
{
    Hits hits;
    FindStarts(wanted, from, to, presses, [&](std::int64_t second, int press) { hits.emplace_back(second, press); });
    return hits;
}

#endif
