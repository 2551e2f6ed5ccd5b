#ifndef TESSAVRO_DRAW_RANDOM_H
#define TESSAVRO_DRAW_RANDOM_H

#include <cstdint>

constexpr std::uint32_t kRandomMultiplier = 22695477u;
constexpr std::int32_t kRandomMax = 32767;

// One generator step: the state after `state`.
constexpr std::uint32_t NextState(std::uint32_t state)
{
    return state * kRandomMultiplier + 1u;
}

// The multiplier's inverse modulo 2^32. An odd number is its own inverse modulo 8, and
// each of Newton's steps doubles the low bits that are right: 3, 6, 12, 24, 48.
constexpr std::uint32_t InverseOfMultiplier()
{
    std::uint32_t inverse = kRandomMultiplier;
    for (int i = 0; i < 4; ++i)
        inverse *= 2u - kRandomMultiplier * inverse;
    return inverse;
}

constexpr std::uint32_t kRandomInverse = InverseOfMultiplier();

// The step undone: the state before `state`, the one NextState takes to it.
constexpr std::uint32_t PreviousState(std::uint32_t state)
{
    return (state - 1u) * kRandomInverse;
}

// The generator's whole state: one word for the process, seeded once.
extern std::uint32_t RandomState;

// Sets the state to seed and discards the first output.
void SeedRandom(std::uint32_t seed);

// Advances the state once; returns bits 16..30 of the new state, 0..kRandomMax.
std::int32_t NextRandom15();

// One generator step mapped to 0..n-1, for n in 1..31.
std::int32_t RandomBelow(std::int32_t n);

// The output of the step that leaves the generator in `state`: its bits 16..30.
constexpr std::uint32_t OutputOfState(std::uint32_t state)
{
    return (state >> 16) & 0x7FFFu;
}

// Scaling, never rejecting: output r to r * n / 32768 rounded down, as RandomBelow(n)
// maps it. With r < 2^15 and n <= 31 the product stays below 2^20, so the integer form
// is exact and equals the single-precision r * 2^-15 * n truncated, bit for bit.
constexpr std::uint32_t ScaledOutput(std::uint32_t r, std::uint32_t n)
{
    return r * n >> 15;
}

// What RandomBelow(n) gives for the step that leaves the generator in `state`.
constexpr std::uint32_t RankOfState(std::uint32_t state, std::uint32_t n)
{
    return ScaledOutput(OutputOfState(state), n);
}

// The first output that ScaledOutput turns into k, ceil(k * 32768 / n): k comes from
// FirstOutputOf(k + 1, n) - FirstOutputOf(k, n) outputs, so for n = 31 the result 0
// is one output likelier than the others.
constexpr std::uint32_t FirstOutputOf(std::uint32_t k, std::uint32_t n)
{
    return (k * 32768u + n - 1) / n;
}

#endif
