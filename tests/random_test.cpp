#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "random.h"

namespace {

struct SeedCase {
    std::uint32_t seed;
    std::uint32_t stateAfterSeed;
    std::vector<std::int32_t> outputs;
};

const SeedCase kSeedCases[] = {
    {0, 1, {346, 130, 10982, 1090, 11656, 7117}},
    {1, 22695478, {130, 10982, 1090, 11656, 7117, 17595}},
    {0xFFFFFFFFu, 4272271820u, {561, 22046, 20874, 23292, 16195, 29407}},
    {1000000000, 2224542209u, {2756, 18617, 10355, 8749, 7285}},
};

TEST(RandomSource, SeedVectors)
{
    for (const SeedCase& c : kSeedCases) {
        SeedRandom(c.seed);
        EXPECT_EQ(RandomState, c.stateAfterSeed) << "seed " << c.seed;
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(NextRandom15(), c.outputs[i]) << "seed " << c.seed << ", output " << i;
    }
}

TEST(RandomSource, SeedOneIsSeedZeroOneStepOn)
{
    SeedRandom(0);
    NextRandom15();
    const std::uint32_t fromZero = RandomState;
    SeedRandom(1);
    EXPECT_EQ(RandomState, fromZero);
}

TEST(RandomSource, RandomBelowTakesExactlyOneStep)
{
    SeedRandom(1000000000);
    const std::int32_t expected[] = {2, 17, 9, 7, 6};
    std::uint32_t state = RandomState;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(RandomBelow(31 - i), expected[i]) << "call " << i;
        state = NextState(state);
        EXPECT_EQ(RandomState, state) << "call " << i;
    }
}

// Sets the state so that the next output is r: the next state is then r << 16.
void PrimeOutput(std::int32_t r)
{
    RandomState = PreviousState(static_cast<std::uint32_t>(r) << 16);
}

// The step and its undoing: on states worked out by hand (a odd, so a * 2^31 is 2^31
// modulo 2^32, and a * (2^32 - 1) is 2^32 - a), then both ways round over a spread of
// the whole word.
TEST(RandomSource, PreviousStateUndoesTheStep)
{
    EXPECT_EQ(kRandomInverse * kRandomMultiplier, 1u);
    const struct {
        std::uint32_t state;
        std::uint32_t next;
    } steps[] = {
        {0, 1},
        {1, 22695478u},
        {0x80000000u, 0x80000001u},
        {0xFFFFFFFFu, 4272271820u},
    };
    for (const auto& c : steps) {
        EXPECT_EQ(NextState(c.state), c.next) << "state " << c.state;
        EXPECT_EQ(PreviousState(c.next), c.state) << "state " << c.next;
    }
    for (std::uint64_t s = 0; s <= 0xFFFFFFFFu; s += 65521) {
        const auto state = static_cast<std::uint32_t>(s);
        ASSERT_EQ(PreviousState(NextState(state)), state) << "state " << state;
        ASSERT_EQ(NextState(PreviousState(state)), state) << "state " << state;
    }
}

TEST(RandomSource, RandomBelowIsFloorOfProductForEveryOutput)
{
    PrimeOutput(12345);
    ASSERT_EQ(NextRandom15(), 12345);

    for (std::int32_t n = 1; n <= 31; ++n) {
        std::array<int, 31> bucket{};
        for (std::int32_t r = 0; r <= kRandomMax; ++r) {
            PrimeOutput(r);
            const std::int32_t k = RandomBelow(n);
            ASSERT_EQ(k, static_cast<std::int32_t>(static_cast<std::int64_t>(r) * n / 32768))
                << "r " << r << ", n " << n;
            // The search and the odds find an output's k from the state, and the outputs
            // of a k from their bounds.
            const auto k32 = static_cast<std::uint32_t>(k);
            const auto n32 = static_cast<std::uint32_t>(n);
            ASSERT_EQ(RankOfState(RandomState, n32), k32) << "r " << r << ", n " << n;
            ASSERT_TRUE(FirstOutputOf(k32, n32) <= static_cast<std::uint32_t>(r) &&
                        static_cast<std::uint32_t>(r) < FirstOutputOf(k32 + 1, n32))
                << "r " << r << ", n " << n;
            ++bucket[static_cast<std::size_t>(k)];
        }
        if (n == 31) {
            EXPECT_EQ(bucket[0], 1058);
            for (std::size_t k = 1; k < 31; ++k)
                EXPECT_EQ(bucket[k], 1057) << "k " << k;
        }
    }
}

}  // namespace
