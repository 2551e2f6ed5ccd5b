#ifndef TESSAVRO_TESTS_PICK_H
#define TESSAVRO_TESTS_PICK_H

#include <algorithm>
#include <array>

#include "draw.h"

// A pick as a value that compares and prints in test failures.
using Pick = std::array<std::int32_t, kNumberCount>;

inline Pick ToPick(const PickedNumbers& picked)
{
    Pick pick;
    std::copy(picked, picked + kNumberCount, pick.begin());
    return pick;
}

#endif
