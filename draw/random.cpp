#include "random.h"

std::uint32_t RandomState;

void SeedRandom(std::uint32_t seed)
{
    RandomState = seed;
    NextRandom15();
}

std::int32_t NextRandom15()
{
    RandomState = RandomState * kRandomMultiplier + 1u;
    return static_cast<std::int32_t>((RandomState >> 16) & 0x7FFFu);
}

// Scaling, never rejecting: r * n / 32768 rounded down. With r < 2^15 and
// n <= 31 the product stays below 2^20, so the integer form is exact and
// equals the single-precision r * 2^-15 * n truncated, bit for bit. Result k
// comes from ceil((k+1) * 32768 / n) - ceil(k * 32768 / n) of the outputs, so
// for n = 31 the result 0 is one output likelier than the others.
std::int32_t RandomBelow(std::int32_t n)
{
    return (NextRandom15() * n) >> 15;
}
