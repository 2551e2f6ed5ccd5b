#ifndef TESSAVRO_DRAW_RANDOM_H
#define TESSAVRO_DRAW_RANDOM_H

#include <cstdint>

constexpr std::uint32_t kRandomMultiplier = 22695477u;
constexpr std::int32_t kRandomMax = 32767;

// The generator's whole state: one word for the process, seeded once.
extern std::uint32_t RandomState;

// Sets the state to seed and discards the first output.
void SeedRandom(std::uint32_t seed);

// Advances the state once; returns bits 16..30 of the new state, 0..kRandomMax.
std::int32_t NextRandom15();

// One generator step mapped to 0..n-1, for n in 1..31.
std::int32_t RandomBelow(std::int32_t n);

#endif
