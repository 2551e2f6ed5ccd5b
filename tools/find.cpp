#include "find.h"

#include "draw.h"
#include "random.h"

// The generator and the draw inline, on a local state, with the numbers as a
// bit set: a search visits tens of millions of seconds, and the first number
// drawn rules out all but 5 in 31 of them.
NumberSet DrawSet(std::uint32_t state, NumberSet within)
{
    NumberSet drawn = 0;
    for (int stage = 0; stage < kNumberCount; ++stage) {
        state = state * kRandomMultiplier + 1u;
        const std::uint32_t rank = ((state >> 16) & 0x7FFFu) * static_cast<std::uint32_t>(kNumberMax - stage) >> 15;
        // As PlaceRank: step over every drawn number at or below the value, smallest first.
        std::uint32_t value = rank + 1;
        for (NumberSet rest = drawn; rest != 0 && static_cast<std::uint32_t>(__builtin_ctz(rest)) <= value;
             rest &= rest - 1)
            ++value;
        drawn |= NumberSet{1} << value;
        if (!(within >> value & 1u))
            break;
    }
    return drawn;
}

void FindStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses,
                const std::function<void(std::int64_t second, int press)>& found)
{
    for (std::int64_t second = from; second <= to; ++second) {
        // SeedRandom with the second modulo 2^32: the seed, and one step.
        std::uint32_t state = static_cast<std::uint32_t>(second) * kRandomMultiplier + 1u;
        for (int press = 0; press < presses; ++press) {
            if (DrawSet(state, wanted) == wanted)
                found(second, press);
            for (int step = 0; step < kNumberCount; ++step)
                state = state * kRandomMultiplier + 1u;
        }
    }
}
