#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "draw.h"
#include "odds.h"
#include "pick.h"
#include "random.h"

namespace {

Pick PickFromRanks(const Pick& ranks)
{
    // Left unset: stages must run from 0 upwards, as each one inserts into the sorted numbers
    // placed before it.
    PickedNumbers picked;
    for (int stage = 0; stage < kNumberCount; ++stage)
        PlaceRank(picked, stage, ranks[static_cast<std::size_t>(stage)]);
    return ToPick(picked);
}

struct RankCase {
    const char* name;
    Pick ranks;
    Pick pick;
};

// The rank at stage k runs from 0 to 30 - k and starts at rank + 1; each number already placed,
// taken in ascending order, raises it by one if not above it. For 5, 5, 5, 0, 0: 6; 6 becomes 7; 6
// passes 6 and 7 to become 8; 1; 1 becomes 2.
const RankCase kRankCases[] = {
    {"all lowest ranks", {0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}},
    {"all highest ranks", {30, 29, 28, 27, 26}, {27, 28, 29, 30, 31}},
    {"a number above the start value does not raise it", {30, 0, 27, 0, 25}, {1, 2, 28, 29, 31}},
    {"equal start value raises, and the raise cascades", {5, 5, 5, 0, 0}, {1, 2, 6, 7, 8}},
    {"worked example", {5, 5, 0, 26, 3}, {1, 5, 6, 7, 30}},
    {"seed 0, first draw", {0, 0, 9, 0, 9}, {1, 2, 3, 12, 14}},
    {"seed 0, second draw", {6, 16, 5, 19, 25}, {6, 7, 18, 23, 30}},
    {"seed 1000000000, first draw", {2, 17, 9, 7, 6}, {3, 8, 9, 11, 19}},
};

TEST(Draw, RanksBecomeTheirPicks)
{
    for (const RankCase& c : kRankCases)
        EXPECT_EQ(PickFromRanks(c.ranks), c.pick) << c.name;
}

TEST(Draw, WorkedExampleStageByStage)
{
    const std::int32_t ranks[] = {5, 5, 0, 26, 3};
    const std::vector<std::vector<std::int32_t>> afterStage = {
        {6}, {6, 7}, {1, 6, 7}, {1, 6, 7, 30}, {1, 5, 6, 7, 30}};
    PickedNumbers picked;
    for (int stage = 0; stage < kNumberCount; ++stage) {
        PlaceRank(picked, stage, ranks[stage]);
        // Compares just the stage + 1 entries filled so far; the rest are still unset.
        EXPECT_EQ(std::vector<std::int32_t>(picked, picked + stage + 1), afterStage[static_cast<std::size_t>(stage)])
            << "stage " << stage;
    }
}

TEST(Draw, EarlierContentsOfTheArrayDoNotMatter)
{
    // Leftovers include a value in range and ones outside it, so reading an entry before it is
    // placed could change the pick.
    PickedNumbers picked = {99, -7, 31, 0, 12};
    SeedRandom(1000000000);
    DrawNumbers(picked);
    EXPECT_EQ(ToPick(picked), (Pick{3, 8, 9, 11, 19}));
}

struct SeedCase {
    std::uint32_t seed;
    std::vector<Pick> picks;
};

TEST(Draw, SeededRunsGiveTheirPicksAndFiveStepsEach)
{
    const SeedCase cases[] = {
        {0, {{1, 2, 3, 12, 14}, {6, 7, 18, 23, 30}}},
        {1000000000, {{3, 8, 9, 11, 19}}},
    };
    for (const SeedCase& c : cases) {
        SeedRandom(c.seed);
        for (std::size_t i = 0; i < c.picks.size(); ++i) {
            std::uint32_t state = RandomState;
            for (int step = 0; step < kNumberCount; ++step)
                state = NextState(state);
            PickedNumbers picked;
            DrawNumbers(picked);
            EXPECT_EQ(ToPick(picked), c.picks[i]) << "seed " << c.seed << ", draw " << i;
            EXPECT_EQ(RandomState, state) << "seed " << c.seed << ", draw " << i;
        }
    }
}

// The three-way order every qsort may ask of its comparison, for every pair of
// numbers. The draw's tests alone do not hold it: glibc's qsort asks only whether
// the first is greater, so a comparison that never answers "less" sorts there,
// though not necessarily in the program's own C library.
TEST(Draw, CompareAscendingOrdersAsTheNumbersDo)
{
    for (std::int32_t first = 1; first <= kNumberMax; ++first) {
        for (std::int32_t second = 1; second <= kNumberMax; ++second) {
            const int order = CompareAscending(&first, &second);
            EXPECT_EQ(order < 0, first < second) << first << " vs " << second << ": " << order;
            EXPECT_EQ(order > 0, first > second) << first << " vs " << second << ": " << order;
        }
    }
}

// Every one of the 31*30*29*28*27 rank sequences, through the draw's own stage
// code: each must give a valid pick, and each pick must come from exactly 5! of
// them, i.e. ranks and ordered draws correspond one to one.
TEST(Draw, EveryRankSequenceGivesAValidPickAndEachPickEquallyOften)
{
    // A byte is enough for the expected 120; the 169911 possible picks times 120 make the 20389320
    // sequences checked below.
    std::vector<std::uint8_t> count(kPickCount, 0);
    long long sequences = 0;
    long long invalid = 0;
    ForEachRankSequence([&](const std::int32_t* rank, const PickedNumbers& picked) {
        ++sequences;
        bool valid = picked[0] >= 1 && picked[kNumberCount - 1] <= kNumberMax;
        // Strict ascent rules out duplicates and, with both ends checked, keeps the middle numbers
        // in range too.
        for (int i = 1; i < kNumberCount; ++i)
            valid = valid && picked[i - 1] < picked[i];
        if (valid) {
            ++count[static_cast<std::size_t>(PickIndex(picked))];
        } else if (++invalid <= 5) {
            // Details are printed for the first five failures, but invalid counts them all.
            ADD_FAILURE() << "ranks " << rank[0] << ' ' << rank[1] << ' ' << rank[2] << ' ' << rank[3] << ' '
                          << rank[4] << " give " << picked[0] << ' ' << picked[1] << ' ' << picked[2] << ' '
                          << picked[3] << ' ' << picked[4];
        }
    });
    EXPECT_EQ(sequences, 20389320);
    EXPECT_EQ(invalid, 0);
    const auto wrong = std::count_if(count.begin(), count.end(), [](std::uint8_t c) { return c != 120; });
    EXPECT_EQ(wrong, 0) << "picks not reached exactly 120 times";
}

}  // namespace
