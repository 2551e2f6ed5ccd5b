#ifndef TESSAVRO_LIB_STATE_FILTER_H
#define TESSAVRO_LIB_STATE_FILTER_H

// The test that working back (lib/find.cpp) puts tens of millions of candidate
// states to: a loop the compiler vectorises, kept apart so that the tests can
// hold it to a plain one.

#include <cstdint>

// Outputs low .. low+size-1 of a generator step.
struct OutputRun {
    std::uint32_t low;
    std::uint32_t size;
};

// What the third and fourth outputs after a state must be for its draw to go
// on giving a pick: for some j, the third in third[j] and the fourth in
// fourth[j][0] or fourth[j][1]. A run of size 0 holds nothing.
struct LaterOutputs {
    OutputRun third[3];
    OutputRun fourth[3][2];
};

// fits[i] = 1 when the state high * 2^16 + lows[i] goes on as `later` says,
// its third output being that of the step after the next; else 0; for i < count.
void FitLaterOutputs(std::uint32_t high, const std::uint16_t* lows, std::uint32_t count, const LaterOutputs& later,
                     std::uint8_t* fits);

#endif
