#include "random.h"

std::uint32_t RandomState;

void SeedRandom(std::uint32_t seed)
{
    RandomState = seed;
    // The first draw after seeding therefore uses the second step.
    NextRandom15();
}

std::int32_t NextRandom15()
{
    RandomState = NextState(RandomState);
    return static_cast<std::int32_t>(OutputOfState(RandomState));
}

std::int32_t RandomBelow(std::int32_t n)
{
    const auto r = static_cast<std::uint32_t>(NextRandom15());
    return static_cast<std::int32_t>(ScaledOutput(r, static_cast<std::uint32_t>(n)));
}
