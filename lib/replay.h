#ifndef TESSAVRO_LIB_REPLAY_H
#define TESSAVRO_LIB_REPLAY_H

// The picks of one start, as the program shows them.

#include <cstdint>
#include <functional>

#include "draw.h"

// Seeds the generator with `seed` and calls shown(picked) for each of the
// first `draws` picks: the one on opening, then one per press of the button.
void Replay(std::uint32_t seed, int draws, const std::function<void(const PickedNumbers& picked)>& shown);

#endif
