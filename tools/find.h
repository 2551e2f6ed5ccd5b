#ifndef TESSAVRO_TOOLS_FIND_H
#define TESSAVRO_TOOLS_FIND_H

// Which start seconds show a given pick.

#include <cstdint>
#include <functional>

#include "parse.h"

// The numbers DrawNumbers would draw with the generator at `state`, as a set,
// worked out without the shared generator. Once a number outside `within` is
// drawn the draw stops, and the set so far comes back.
NumberSet DrawSet(std::uint32_t state, NumberSet within = ~NumberSet{0});

// Calls found(second, press) for every second from `from` to `to`, both
// included, and every press below `presses` at which the program, started in
// that second, shows the numbers in `wanted` (press 0: the pick on opening).
// In order of second, then press.
void FindStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses,
                const std::function<void(std::int64_t second, int press)>& found);

#endif
