/*
 * Seeds once and draws into one reused array, so shown must copy what it keeps.
 */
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
