#include <gtest/gtest.h>

#include <vector>

#include "draw.h"
#include "find.h"
#include "random.h"
#include "search.h"

namespace {

// The pick DrawNumbers gives from generator state `state`, as a set.
NumberSet RealDrawSet(std::uint32_t state)
{
    RandomState = state;
    PickedNumbers picked;
    DrawNumbers(picked);
    return SetOf(picked);
}

// A spread of states, the ends of the range, and states next to where the
// first output changes.
std::vector<std::uint32_t> SomeStates()
{
    std::vector<std::uint32_t> states = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (std::uint32_t i = 0; i < 200000; ++i)
        states.push_back(i * 2654435761u + (i >> 3));
    for (std::uint32_t r : {1057u, 1058u, 32767u})
        states.push_back((r << 16) - 1u);
    return states;
}

TEST(Find, DrawSetIsTheRealDraw)
{
    for (std::uint32_t state : SomeStates())
        ASSERT_EQ(DrawSet(state), RealDrawSet(state)) << "state " << state;
}

// Stopping at the first number outside the wanted set must neither lose a
// match nor make one.
TEST(Find, DrawSetStopsOnlyOutsideTheWantedNumbers)
{
    for (std::uint32_t state : SomeStates()) {
        const NumberSet real = RealDrawSet(state);
        ASSERT_EQ(DrawSet(state, real), real) << "state " << state;
        const int lowest = __builtin_ctz(real);
        const int free = __builtin_ctz(~real & ~NumberSet{1});
        const NumberSet swapped = (real & ~(NumberSet{1} << lowest)) | NumberSet{1} << free;
        ASSERT_NE(DrawSet(state, swapped), swapped) << "state " << state;
    }
}

struct WindowCase {
    const char* name;
    std::int64_t from;
    std::int64_t to;
    int presses;
};

// Over windows around 2^31 and 2^32 seconds, where the seed wraps, and with
// later presses, the search finds what the plain way finds, in its order.
TEST(Find, SearchEqualsThePlainWay)
{
    const WindowCase cases[] = {
        {"2001-09-09, first pick", 1000000000 - 20000, 1000000000 + 20000, 1},
        {"2001-09-09, four picks", 1000000000 - 20000, 1000000000 + 20000, 4},
        {"across 2^31 seconds", (std::int64_t{1} << 31) - 15000, (std::int64_t{1} << 31) + 15000, 3},
        {"across 2^32 seconds", (std::int64_t{1} << 32) - 15000, (std::int64_t{1} << 32) + 15000, 3},
    };
    for (const WindowCase& c : cases) {
        // Wanted: the picks at a few seconds of the window, so that there are hits.
        for (std::int64_t at : {c.from, (c.from + c.to) / 2, c.to}) {
            SeedRandom(static_cast<std::uint32_t>(at));
            PickedNumbers picked;
            DrawNumbers(picked);
            const NumberSet wanted = SetOf(picked);
            const Hits plain = PlainSearch(wanted, c.from, c.to, c.presses);
            ASSERT_FALSE(plain.empty());
            EXPECT_EQ(FastSearch(wanted, c.from, c.to, c.presses), plain) << c.name << ", pick of second " << at;
        }
    }
}

TEST(Find, WindowIncludesBothEnds)
{
    const NumberSet pick = NumberSet{1} << 3 | NumberSet{1} << 8 | NumberSet{1} << 9 | NumberSet{1} << 11 |
                           NumberSet{1} << 19;
    const Hits one = {{1000000000, 0}};
    EXPECT_EQ(FastSearch(pick, 1000000000, 1000000000, 1), one);
    EXPECT_EQ(FastSearch(pick, 999999990, 1000000000, 1), one);
    EXPECT_EQ(FastSearch(pick, 1000000000, 1000000010, 1), one);
    EXPECT_EQ(FastSearch(pick, 1000000001, 1000000001, 1), Hits{});
    // Bit 31 of the seed never reaches the picks: 2^31 seconds on, the same pick.
    const std::int64_t later = 1000000000 + (std::int64_t{1} << 31);
    EXPECT_EQ(FastSearch(pick, later, later, 1), (Hits{{later, 0}}));
}

}  // namespace
