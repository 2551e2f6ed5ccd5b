#ifndef TESSAVRO_DRAW_DRAW_H
#define TESSAVRO_DRAW_DRAW_H

#include <cstdint>

constexpr int kNumberCount = 5;
constexpr std::int32_t kNumberMax = 31;

// One pick: after DrawNumbers, distinct numbers in 1..kNumberMax, ascending.
using PickedNumbers = std::int32_t[kNumberCount];

// Fills picked with a fresh pick, taking exactly kNumberCount generator steps.
void DrawNumbers(PickedNumbers& picked);

// Stage `stage` of a draw: given picked[0..stage-1] ascending, puts the
// (rank+1)-th smallest number not yet drawn into picked[stage] and leaves
// picked[0..stage] ascending. rank is in 0..kNumberMax-stage-1.
void PlaceRank(PickedNumbers& picked, int stage, std::int32_t rank);

// qsort order for the numbers of a pick: the first minus the second.
int CompareAscending(const void* first, const void* second);

#endif
