#include "replay.h"

#include "random.h"

void Replay(std::uint32_t seed, int draws, const std::function<void(const PickedNumbers& picked)>& shown)
{
    SeedRandom(seed);
    PickedNumbers picked;
    for (int n = 0; n < draws; ++n) {
        DrawNumbers(picked);
        shown(picked);
    }
}

std::vector<std::int32_t> NumbersOf(NumberSet set)
{
    std::vector<std::int32_t> numbers;
    for (std::int32_t v = 1; v <= kNumberMax; ++v) {
        if (set >> v & 1u)
            numbers.push_back(v);
    }
    return numbers;
}
