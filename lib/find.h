#ifndef TESSAVRO_LIB_FIND_H
#define TESSAVRO_LIB_FIND_H

// Which start seconds show a given pick.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "parse.h"

// The numbers DrawNumbers would draw with the generator at `state`, as a set,
// worked out without the shared generator. Once a number outside `within` is
// drawn the draw stops, and the set so far comes back.
NumberSet DrawSet(std::uint32_t state, NumberSet within = ~NumberSet{0});

using FoundStart = std::function<void(std::int64_t second, int press)>;

// progress(done, total): how much of a search's work is done, in units of its
// own. total stays the same throughout a search, done never goes back, and the
// last call has done == total.
using SearchProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Calls found(second, press) for every second from `from` to `to`, both
// included, and every press below `presses` at which the program, started in
// that second, shows the numbers in `wanted` (press 0: the pick on opening).
// In order of second, then press. Takes whichever of the two ways below should
// be quicker.
void FindStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, const FoundStart& found,
                const SearchProgress& progress = {});

// FindStarts by drawing at every second: quick for few seconds.
void ScanStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, const FoundStart& found,
                const SearchProgress& progress = {});

// How many starts SkipToStarts holds at a time: 2 MB of them.
constexpr std::size_t kHitCapacity = std::size_t{1} << 18;

// FindStarts by working back from the generator states that give the pick to
// the seeds, and from the seeds to the seconds: quick for many seconds. Puts
// the starts in order a span of seeds at a time, holding at most `capacity`
// of them and those of one press more.
void SkipToStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, const FoundStart& found,
                  const SearchProgress& progress = {}, std::size_t capacity = kHitCapacity);

#endif
