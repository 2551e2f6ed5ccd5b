/*
 * Checks the odds code against the draw it models, with the slow real draw as reference. One group
 * counts the outputs of RandomBelow, weights every rank sequence with those counts and compares
 * the result with IndependentWeights and Summarize. The other sets RandomState, runs DrawNumbers
 * and compares the pick with what CountPicksByFirstStep counts. Both tally by PickIndex, so the
 * first test, which proves that numbering one to one, underlies the rest. RandomState is shared by
 * all draws, so it is set anew before each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "draw.h"
#include "odds.h"
#include "pick.h"
#include "random.h"

namespace {

// PickedNumbers is a plain array, which can be neither returned nor compared by value, so the
// result is turned into a Pick.
Pick PickOfIndex(int index)
{
    PickedNumbers picked;
    PickFromIndex(index, picked);
    return ToPick(picked);
}

std::vector<Pick> PicksOfIndices(const std::vector<int>& indices)
{
    std::vector<Pick> picks;
    picks.reserve(indices.size());
    for (int index : indices)
        picks.push_back(PickOfIndex(index));
    return picks;
}

// Start is the state before the first step, whereas CountPicksByFirstStep takes the state after
// it; callers convert with NextState or PreviousState.
Pick RealDraw(std::uint32_t start)
{
    RandomState = start;
    PickedNumbers picked;
    DrawNumbers(picked);
    return ToPick(picked);
}

// Per stage s, the bucket sizes of RandomBelow(31 - s), counted from the real
// RandomBelow over all 32768 outputs.
using Buckets = std::array<std::array<std::uint64_t, kNumberMax>, kNumberCount>;

Buckets CountedBuckets()
{
    Buckets buckets{};
    for (int stage = 0; stage < kNumberCount; ++stage) {
        for (std::uint32_t r = 0; r <= static_cast<std::uint32_t>(kRandomMax); ++r) {
            // One step back, so that the step RandomBelow takes lands on r << 16, the state whose
            // output is r. Each output is thus met exactly once, and a stage's buckets add up to
            // 32768.
            RandomState = PreviousState(r << 16);
            ++buckets[stage][RandomBelow(kNumberMax - stage)];
        }
    }
    return buckets;
}

TEST(Picks, IndexNumbersThePicksOneToOne)
{
    std::vector<bool> seen(kPickCount, false);
    PickedNumbers picked = {1, 2, 3, 4, 5};
    Pick previous{};
    int visited = 0;
    do {
        const Pick pick = ToPick(picked);
        ASSERT_TRUE(std::is_sorted(pick.begin(), pick.end()) && pick[0] >= 1 && pick[4] <= kNumberMax &&
                    std::adjacent_find(pick.begin(), pick.end()) == pick.end());
        // Strictly increasing order also rules out a pick visited twice. The first round has no
        // previous pick to compare with.
        ASSERT_TRUE(visited == 0 || previous < pick) << "not in lexicographic order";
        const int index = PickIndex(picked);
        // Must come before seen[index], which has no bounds check of its own. Range, no repeats
        // and the final count of visits together make the numbering one to one.
        ASSERT_TRUE(index >= 0 && index < kPickCount) << index;
        ASSERT_FALSE(seen[index]) << "index " << index << " twice";
        seen[index] = true;
        ASSERT_EQ(PickOfIndex(index), pick);
        previous = pick;
        ++visited;
    } while (NextPick(picked));
    EXPECT_EQ(visited, kPickCount);
    EXPECT_EQ(PickOfIndex(0), (Pick{1, 2, 3, 4, 5}));
    EXPECT_EQ(PickOfIndex(kPickCount - 1), (Pick{27, 28, 29, 30, 31}));
}

TEST(Independent, BucketSizesAreThoseOfTheRealRandomBelow)
{
    const Buckets buckets = CountedBuckets();
    for (int stage = 0; stage < kNumberCount; ++stage) {
        const std::int32_t n = kNumberMax - stage;
        for (std::int32_t k = 0; k < n; ++k)
            EXPECT_EQ(static_cast<std::uint64_t>(BucketSize(n, k)), buckets[stage][k]) << "n " << n << ", k " << k;
    }
    // 32768 = 31 * 1057 + 1, so with 31 numbers one rank gets an extra output. 32768 = 30 * 1092 +
    // 8, so with 30 there are eight larger buckets, at the ranks listed.
    const std::set<std::int32_t> larger30 = {0, 3, 7, 11, 15, 18, 22, 26};
    for (std::int32_t k = 0; k < 31; ++k)
        EXPECT_EQ(BucketSize(31, k), k == 0 ? 1058 : 1057) << "k " << k;
    for (std::int32_t k = 0; k < 30; ++k)
        EXPECT_EQ(BucketSize(30, k), larger30.count(k) ? 1093 : 1092) << "k " << k;
}

// Every rank sequence through the draw's own stage code, each weighted by the
// product of its ranks' bucket sizes as counted from RandomBelow.
TEST(Independent, WeightsAreThoseOfEveryRankSequence)
{
    const Buckets buckets = CountedBuckets();
    std::vector<std::uint64_t> expected(kPickCount, 0);
    ForEachRankSequence([&](const std::int32_t* rank, const PickedNumbers& picked) {
        std::uint64_t weight = 1;
        for (std::size_t s = 0; s < kNumberCount; ++s)
            weight *= buckets[s][static_cast<std::size_t>(rank[s])];
        // The product is the number of output sequences that give these five ranks. Different
        // orders of drawing the same numbers end at the same index, so their weights add up: 31 *
        // 30 * 29 * 28 * 27 sequences over 169911 picks is 120 a pick.
        expected[static_cast<std::size_t>(PickIndex(picked))] += weight;
    });
    const std::vector<std::uint64_t> weights = IndependentWeights();
    ASSERT_EQ(weights.size(), expected.size());
    int wrong = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // Every mismatch is counted, but only the first five are printed.
        if (weights[i] != expected[i] && ++wrong <= 5)
            ADD_FAILURE() << "pick index " << i << ": " << weights[i] << ", enumeration gives " << expected[i];
    }
    EXPECT_EQ(wrong, 0);
    // The sum is 2^75, too large for 64 bits, though each single weight fits.
    Wide total = 0;
    for (std::uint64_t w : weights)
        total += w;
    EXPECT_TRUE(total == Wide{1} << 75) << "weights do not sum to 32768^5";
}

// Both sides of a comparison become the double nearest to the same short decimal: 1.001449 at 5
// decimals goes through 100144.9 and 100145 to 1.00145.
double Rounded(long double value, int decimals)
{
    const long double scale = std::pow(10.0L, decimals);
    return static_cast<double>(std::round(value * scale) / scale);
}

TEST(Independent, KnownFigures)
{
    const OddsSummary summary = Summarize(IndependentWeights());
    const long double total = std::ldexp(1.0L, 75);
    // A pick's chance as a multiple of the even chance 1/169911: 1 would be fair, and 0.99868 is
    // 0.132 % below it.
    EXPECT_DOUBLE_EQ(Rounded(summary.least * 169911.0L / total, 5), 0.99868);
    EXPECT_DOUBLE_EQ(Rounded(summary.most * 169911.0L / total, 5), 1.00145);
    EXPECT_EQ(PicksOfIndices(summary.leastPicks),
              (std::vector<Pick>{{3, 15, 29, 30, 31}, {6, 15, 29, 30, 31}, {9, 15, 29, 30, 31}, {14, 15, 29, 30, 31}}));
    EXPECT_EQ(PicksOfIndices(summary.mostPicks), (std::vector<Pick>{{1, 19, 20, 24, 28}}));
    // Slot 0 is skipped because numbers start at 1. Positions are still measured from the
    // beginning, so they are the numbers themselves.
    const auto first = std::begin(summary.numberTotals) + 1;
    const auto last = std::end(summary.numberTotals);
    EXPECT_EQ(std::max_element(first, last) - std::begin(summary.numberTotals), 1);
    EXPECT_EQ(std::min_element(first, last) - std::begin(summary.numberTotals), 31);
    EXPECT_DOUBLE_EQ(Rounded(NumberExcess(summary, 1), 3), 0.047);
    EXPECT_DOUBLE_EQ(Rounded(NumberExcess(summary, 31), 3), -0.035);
}

TEST(Summary, TiesTotalsAndNumberShares)
{
    // All picks 2 but a few: with every pick counted alike, each number lies in
    // C(30, 4) = 27405 picks.
    std::vector<std::uint64_t> figures(kPickCount, 2);
    const PickedNumbers low1 = {1, 2, 3, 4, 31}, low2 = {5, 6, 7, 8, 9}, high = {2, 10, 20, 30, 31};
    figures[PickIndex(low1)] = 0;
    figures[PickIndex(low2)] = 0;
    figures[PickIndex(high)] = 7;
    const OddsSummary summary = Summarize(figures);
    EXPECT_EQ(summary.least, 0u);
    EXPECT_EQ(PicksOfIndices(summary.leastPicks), (std::vector<Pick>{ToPick(low1), ToPick(low2)}));
    EXPECT_EQ(summary.most, 7u);
    EXPECT_EQ(PicksOfIndices(summary.mostPicks), (std::vector<Pick>{ToPick(high)}));
    // 2 * 169911 = 339822; two picks fall from 2 to 0 and one rises from 2 to 7, which gives
    // 339823.
    EXPECT_TRUE(summary.total == Wide{2} * kPickCount - 4 + 5);
    for (int v = 1; v <= kNumberMax; ++v) {
        // From a base of 54810, number 10 reaches 54815 and number 1 drops to 54808. Number 2 is
        // in both low1 and high, so it gets -2 and +5: 54813.
        Wide expected = Wide{2} * 27405;
        for (const PickedNumbers* p : {&low1, &low2})
            expected -= static_cast<Wide>(std::count(*p, *p + kNumberCount, v)) * 2;
        expected += static_cast<Wide>(std::count(high, high + kNumberCount, v)) * 5;
        EXPECT_TRUE(summary.numberTotals[v] == expected) << "number " << v;
    }
    // 10, 20 and 30 gain most and 1 and 3 to 9 lose most: a tie names the smallest.
    EXPECT_EQ(summary.mostNumber, 10);
    EXPECT_EQ(summary.leastNumber, 1);
}

// The fast count, one start state at a time, against the real draw: a spread
// over the whole range, its ends and middle, and states whose first step lands
// on either side of a change of the first output.
TEST(Generator, EachStartStateCountsAsTheRealDrawsPick)
{
    std::vector<std::uint32_t> starts = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    // 1500 steps of 2863311 make 4294966500, just under 2^32, so the starts span the whole range
    // once. The second term breaks up the even spacing.
    for (std::uint32_t i = 0; i < 1500; ++i)
        starts.push_back(i * 2863311u + 12345u * (i & 7u));
    // 1058 outputs give first rank 0, so 1057 is the last of them and 1058 the first to give rank
    // 1. The state (1058 << 16) - 1 still has output 1057.
    for (std::uint32_t r : {1057u, 1058u, 32767u}) {
        for (std::uint32_t after : {(r << 16) - 1u, r << 16, (r << 16) | 0x3FFu, (r << 16) + 1024u})
            starts.push_back(PreviousState(after));
    }
    std::vector<std::uint64_t> counts(kPickCount, 0);
    for (std::uint32_t start : starts) {
        const Pick expected = RealDraw(start);
        PickedNumbers picked;
        std::copy(expected.begin(), expected.end(), picked);
        std::uint64_t& count = counts[PickIndex(picked)];
        CountPicksByFirstStep(NextState(start), 1, 1, counts.data());
        if (count != 1) {
            ADD_FAILURE() << "start state " << start << " should count for " << expected[0] << ' ' << expected[1]
                          << ' ' << expected[2] << ' ' << expected[3] << ' ' << expected[4];
            // Clears whatever was counted wrongly, so that one bad start does not make later ones
            // fail too.
            std::fill(counts.begin(), counts.end(), 0);
            continue;
        }
        // With the expected count taken back, anything left in the table was counted for another
        // pick, which the check after the loop finds.
        count = 0;
    }
    EXPECT_EQ(std::count(counts.begin(), counts.end(), 0), kPickCount) << "counted for the wrong picks";
}

struct RangeCase {
    const char* name;
    std::uint32_t first;  // the state after the first step
    std::uint64_t count;
    int threads;
};

// Over ranges that cross 2^31, wrap past 2^32, start off a block boundary,
// change the first output, or are split unevenly across threads, the fast
// counts equal those of the real draws.
TEST(Generator, RangeCountsEqualTheRealDraws)
{
    const RangeCase cases[] = {
        {"across 2^31", 0x80000000u - 300001u, 600000, 2},
        {"wrapping past 2^32", 0xFFFFFFFFu - 200000u, 400003, 3},
        {"across the first output's change 0 -> 1", (1058u << 16) - 500000u, 1000000, 1},
        {"short, mid block", 0x12345677u, 37, 4},
    };
    for (const RangeCase& c : cases) {
        std::vector<std::uint64_t> expected(kPickCount, 0);
        for (std::uint64_t i = 0; i < c.count; ++i) {
            PickedNumbers picked;
            // The sum is 64 bits wide and the cast wraps it as the generator's state does: the
            // second case runs through 0xFFFFFFFF and goes on from 0.
            RandomState = PreviousState(static_cast<std::uint32_t>(c.first + i));
            DrawNumbers(picked);
            ++expected[PickIndex(picked)];
        }
        std::vector<std::uint64_t> counts(kPickCount, 0);
        CountPicksByFirstStep(c.first, c.count, c.threads, counts.data());
        EXPECT_EQ(counts, expected) << c.name;
    }
}

// Why counting half the states and doubling is exact, checked on the real draw.
TEST(Generator, StatesHalfACycleApartGiveTheSamePick)
{
    for (std::uint32_t i = 0; i < 100000; ++i) {
        // 100000 * 21473 is below 2^31, so every start lies in the lower half and its partner in
        // the upper half.
        const std::uint32_t start = i * 21473u;
        ASSERT_EQ(RealDraw(start), RealDraw(start + 0x80000000u)) << "start state " << start;
    }
}

}  // namespace
