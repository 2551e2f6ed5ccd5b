#ifndef TESSAVRO_LIB_ODDS_H
#define TESSAVRO_LIB_ODDS_H

// The exact chance of every pick, worked out rather than sampled.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "draw.h"

__extension__ typedef unsigned __int128 Wide;

constexpr int kPickCount = 169911;  // 31 choose 5

// What the figures of each model add up to.
constexpr Wide kIndependentTotal = Wide{1} << 75;  // 32768^5
constexpr Wide kGeneratorTotal = Wide{1} << 32;

// A pick's place among all picks, 0 for 1 2 3 4 5 up to kPickCount-1 for
// 27 28 29 30 31 (colex order: by largest number, then the next largest, ...).
int PickIndex(const PickedNumbers& picked);
void PickFromIndex(int index, PickedNumbers& picked);

// Steps to the next pick in lexicographic order (1 2 3 4 5, 1 2 3 4 6, ...);
// false after 27 28 29 30 31.
bool NextPick(PickedNumbers& picked);

// How many of the 32768 generator outputs RandomBelow(n) turns into k.
std::int32_t BucketSize(std::int32_t n, std::int32_t k);

// Per pick, 32768^5 times its chance when the five values a draw takes are
// independent and uniform: the chance with every bucket-size bias kept but
// the generator's own structure ignored. They sum to 32768^5 = 2^75.
std::vector<std::uint64_t> IndependentWeights();

// Adds to counts[p] how many draws give pick p among the draws whose first
// generator step leaves the state v, for v = first .. first+count-1 (mod 2^32);
// the draw that does starts from RandomState = PreviousState(v). count is at
// most 2^32. Uses `threads` threads.
void CountPicksByFirstStep(std::uint32_t first, std::uint64_t count, int threads, std::uint64_t* counts);

// The count of GeneratorCounts in parts that may run apart, even in other
// processes: each part adds to counts, and once all kGeneratorParts have
// added to one table, CompleteGeneratorCounts makes it the figures of all 2^32.
constexpr int kGeneratorParts = 16;
void CountGeneratorPart(int part, int threads, std::uint64_t* counts);
void CompleteGeneratorCounts(std::vector<std::uint64_t>& counts);

// Per pick, how many of the 2^32 start states give it. They sum to 2^32.
// progress(done, parts), if given, is called as each part of the work ends.
std::vector<std::uint64_t> GeneratorCounts(int threads, const std::function<void(int done, int parts)>& progress = {});

// What the reports say about per-pick figures (weights or counts).
struct OddsSummary {
    std::uint64_t least = 0;
    std::uint64_t most = 0;
    std::vector<int> leastPicks;  // every pick with the least figure, by index
    std::vector<int> mostPicks;
    Wide total = 0;
    Wide numberTotals[kNumberMax + 1] = {};  // [v]: the sum over the picks holding v
    int mostNumber = 0;                      // the number with the largest total, the smallest of a tie
    int leastNumber = 0;
};

OddsSummary Summarize(const std::vector<std::uint64_t>& figures);

// RandomBelow(n) turns one of two counts of outputs, 32768/n rounded up or down, into
// each k. The reports list the ks of the rarer count (of the larger, if as many have each).
struct BucketSplit {
    std::int32_t size = 0;  // outputs for each k listed
    std::vector<std::int32_t> ks;
    std::int32_t otherSize = 0;  // outputs for each other k
    std::int32_t others = 0;     // how many other ks there are
};
BucketSplit SplitBuckets(std::int32_t n);

// How far the generator's counts per pick are from uniform: the chi-square against
// 2^32/kPickCount states a pick, with its degrees of freedom. States s and s+2^31 always
// give the same pick, which doubles it: `distinct` is the figure for the 2^31 distinct
// states, which independent uniform draws would give as `freedom`, give or take `spread`.
struct UniformityFit {
    long double chiSquare = 0;
    long double distinct = 0;
    int freedom = kPickCount - 1;
    double spread = 0;
};
UniformityFit FitToUniform(const std::vector<std::uint64_t>& counts);

// A figure too wide for printf, in decimal.
std::string WideDecimal(Wide value);

// A pick's chance as a multiple of the uniform 1/169911.
long double RatioToUniform(std::uint64_t figure, Wide total);

// How much likelier than 5/31 number v is to be in the pick, in %.
long double NumberExcess(const OddsSummary& summary, int v);

// Calls visit(rank, picked) for every one of the 31*30*29*28*27 sequences of
// RandomBelow results a draw can take, placing each rank with the draw's own
// stage code. An odometer over the ranks: stage s is redone only when rank s or
// an earlier one moved.
template <typename Visit>
void ForEachRankSequence(Visit visit)
{
    PickedNumbers stage[kNumberCount];
    std::int32_t rank[kNumberCount] = {};
    for (int changed = 0;;) {
        for (int s = changed; s < kNumberCount; ++s) {
            if (s > 0)
                std::copy(stage[s - 1], stage[s - 1] + kNumberCount, stage[s]);
            PlaceRank(stage[s], s, rank[s]);
        }
        visit(static_cast<const std::int32_t*>(rank), static_cast<const PickedNumbers&>(stage[kNumberCount - 1]));
        changed = kNumberCount - 1;
        while (changed >= 0 && ++rank[changed] == kNumberMax - changed)
            rank[changed--] = 0;
        if (changed < 0)
            return;
    }
}

#endif
