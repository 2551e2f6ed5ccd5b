#include "odds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "random.h"
#include "share_out.h"

namespace {

constexpr auto kBinomial = [] {
    std::array<std::array<int, kNumberCount + 1>, kNumberMax + 1> table{};
    for (int n = 0; n <= kNumberMax; ++n) {
        table[n][0] = 1;
        for (int k = 1; k <= kNumberCount && k <= n; ++k)
            table[n][k] = table[n - 1][k - 1] + table[n - 1][k];
    }
    return table;
}();

// Colex index of an ascending set of numbers among the sets of its size.
int SetIndex(const std::int32_t* numbers, int size)
{
    int index = 0;
    for (int i = 0; i < size; ++i)
        index += kBinomial[numbers[i] - 1][i + 1];
    return index;
}

void SetFromIndex(int index, int size, std::int32_t* numbers)
{
    std::int32_t v = kNumberMax;
    for (int i = size - 1; i >= 0; --i) {
        while (kBinomial[v - 1][i + 1] > index)
            --v;
        numbers[i] = v;
        index -= kBinomial[v - 1][i + 1];
        --v;
    }
}

// The next ascending set of the same size in lexicographic order; false after the last.
bool NextSet(std::int32_t* numbers, int size)
{
    int i = size - 1;
    while (i >= 0 && numbers[i] == kNumberMax - (size - 1 - i))
        --i;
    if (i < 0)
        return false;
    ++numbers[i];
    for (int j = i + 1; j < size; ++j)
        numbers[j] = numbers[j - 1] + 1;
    return true;
}

// The enumeration runs over the state v a draw's first step leaves, not the
// start state: the first rank then depends only on v's bits 16..30, so it
// stays fixed over long runs of consecutive v, and the draws of one run can be
// tallied by the rest of their ranks alone, in a table small enough to stay
// in cache, and turned into picks only when the first rank changes. The last
// three ranks need not be kept apart either, only the three numbers they
// choose, by position among the 29 numbers the first two stages leave.
constexpr std::size_t kTripleCount = 3654;  // 29 choose 3
constexpr std::size_t kTallySize = 30 * kTripleCount;
constexpr std::size_t kTailCount = std::size_t{29} * 28 * 27;
constexpr std::uint32_t kBlock = 1024;  // divides 2^16: no block straddles two first outputs

// (k2 * 28 + k3) * 27 + k4 -> colex index of the positions of the three numbers
// drawn last among the 29 left free. The positions do not depend on which
// numbers are free, as a stage takes the (k+1)-th smallest free one.
std::vector<std::uint16_t> BuildTripleOfRanks()
{
    std::vector<std::uint16_t> table(kTailCount);
    for (std::int32_t k2 = 0; k2 < 29; ++k2) {
        for (std::int32_t k3 = 0; k3 < 28; ++k3) {
            for (std::int32_t k4 = 0; k4 < 27; ++k4) {
                PickedNumbers positions;  // from 1, as if the free numbers were 1..29
                PlaceRank(positions, 0, k2);
                PlaceRank(positions, 1, k3);
                PlaceRank(positions, 2, k4);
                table[(k2 * 28 + k3) * 27 + k4] =
                    static_cast<std::uint16_t>(SetIndex(positions, 3));
            }
        }
    }
    return table;
}

// Adds a tally of draws with first rank k0, kept by second rank and triple,
// to counts by pick, and clears it.
void Fold(std::int32_t k0, std::uint32_t* tally, std::uint64_t* counts)
{
    for (std::int32_t k1 = 0; k1 < 30; ++k1) {
        PickedNumbers picked;
        PlaceRank(picked, 0, k0);
        PlaceRank(picked, 1, k1);
        std::int32_t free[29];
        for (std::int32_t v = 1, n = 0; v <= kNumberMax; ++v) {
            if (v != picked[0] && v != picked[1])
                free[n++] = v;
        }
        std::uint32_t* row = tally + static_cast<std::size_t>(k1) * kTripleCount;
        for (std::size_t triple = 0; triple < kTripleCount; ++triple) {
            if (row[triple] == 0)
                continue;
            std::int32_t positions[3];
            SetFromIndex(static_cast<int>(triple), 3, positions);
            for (int i = 0; i < 3; ++i)
                picked[2 + i] = free[positions[i] - 1];
            PickedNumbers sorted;
            std::copy(picked, picked + kNumberCount, sorted);
            std::sort(sorted, sorted + kNumberCount);
            counts[SetIndex(sorted, kNumberCount)] += row[triple];
            row[triple] = 0;
        }
    }
}

// The draws of the block of n consecutive v from `first`, tallied by second rank and
// triple. Kept out of line, a call a block: a WebAssembly engine that starts on quickly
// made code moves a function to its optimised code only at its next call, and one call
// a part kept a page's first part of every worker on the slow code (780 ms where the
// others took 410 in Chromium).
__attribute__((noinline)) void TallyBlock(std::uint32_t first, std::uint32_t n, const std::uint16_t* tripleOfRanks,
                                          std::uint32_t* tally)
{
    std::uint16_t second[kBlock];
    std::uint16_t tail[kBlock];
    // The state i steps on from v is a^i * v + (a^(i-1) + ... + 1), so
    // the next v moves it on by a^i.
    std::uint32_t step[4];
    std::uint32_t state[4];
    std::uint32_t power = 1;
    std::uint32_t offset = 0;
    for (int i = 0; i < 4; ++i) {
        power *= kRandomMultiplier;
        offset = NextState(offset);
        step[i] = power;
        state[i] = power * first + offset;
    }
    std::uint32_t x1 = state[0], x2 = state[1], x3 = state[2], x4 = state[3];
    for (std::uint32_t j = 0; j < n; ++j) {
        second[j] = static_cast<std::uint16_t>(RankOfState(x1, 30));
        tail[j] = static_cast<std::uint16_t>((RankOfState(x2, 29) * 28 + RankOfState(x3, 28)) * 27 + RankOfState(x4, 27));
        x1 += step[0];
        x2 += step[1];
        x3 += step[2];
        x4 += step[3];
    }
    for (std::uint32_t j = 0; j < n; ++j)
        ++tally[second[j] * kTripleCount + tripleOfRanks[tail[j]]];
}

void CountRun(std::uint32_t first, std::uint64_t count, std::uint64_t* counts)
{
    static const std::vector<std::uint16_t> tripleOfRanks = BuildTripleOfRanks();
    // At most 1058 * 65536 consecutive v share a first rank, so 32 bits hold any entry.
    std::vector<std::uint32_t> tally(kTallySize);
    std::int32_t tallied = -1;  // the first rank of the draws in tally
    while (count > 0) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kBlock - first % kBlock));
        const std::int32_t k0 = static_cast<std::int32_t>(RankOfState(first, 31));
        if (k0 != tallied) {
            if (tallied >= 0)
                Fold(tallied, tally.data(), counts);
            tallied = k0;
        }
        TallyBlock(first, n, tripleOfRanks.data(), tally.data());
        first += n;
        count -= n;
    }
    if (tallied >= 0)
        Fold(tallied, tally.data(), counts);
}

}  // namespace

int PickIndex(const PickedNumbers& picked)
{
    return SetIndex(picked, kNumberCount);
}

void PickFromIndex(int index, PickedNumbers& picked)
{
    SetFromIndex(index, kNumberCount, picked);
}

bool NextPick(PickedNumbers& picked)
{
    return NextSet(picked, kNumberCount);
}

std::int32_t BucketSize(std::int32_t n, std::int32_t k)
{
    const auto n32 = static_cast<std::uint32_t>(n);
    const auto k32 = static_cast<std::uint32_t>(k);
    return static_cast<std::int32_t>(FirstOutputOf(k32 + 1, n32) - FirstOutputOf(k32, n32));
}

std::vector<std::uint64_t> IndependentWeights()
{
    // weights[S] for the sets S of one size m: 32768^m times the chance that the
    // first m stages draw S, in any order. Whichever number of S came last, say
    // the i-th smallest p_i (from 0), had rank p_i - 1 - i, as the i numbers of S
    // below it were drawn already and those above it not; so weights[S] is the
    // sum over i of weights[S without p_i] * BucketSize(32 - m, p_i - 1 - i).
    std::vector<std::uint64_t> smaller{1};
    for (int size = 1; size <= kNumberCount; ++size) {
        const std::int32_t n = kNumberMax + 1 - size;
        std::uint64_t bucket[kNumberMax] = {};
        for (std::int32_t k = 0; k < n; ++k)
            bucket[k] = static_cast<std::uint64_t>(BucketSize(n, k));
        std::vector<std::uint64_t> weights(kBinomial[kNumberMax][size]);
        std::int32_t set[kNumberCount];
        for (int i = 0; i < size; ++i)
            set[i] = i + 1;
        do {
            std::uint64_t weight = 0;
            for (int i = 0; i < size; ++i) {
                std::int32_t rest[kNumberCount];
                std::copy(set, set + i, rest);
                std::copy(set + i + 1, set + size, rest + i);
                weight += smaller[SetIndex(rest, size - 1)] * bucket[set[i] - 1 - i];
            }
            weights[SetIndex(set, size)] = weight;
        } while (NextSet(set, size));
        smaller.swap(weights);
    }
    return smaller;
}

void CountPicksByFirstStep(std::uint32_t first, std::uint64_t count, int threads, std::uint64_t* counts)
{
    if (threads <= 1) {
        CountRun(first, count, counts);
        return;
    }
    std::vector<std::vector<std::uint64_t>> partial(threads, std::vector<std::uint64_t>(kPickCount));
    const auto parts = static_cast<std::uint64_t>(threads);
    ShareOut(threads, [&](int part) {
        const auto i = static_cast<std::uint64_t>(part);
        const std::uint64_t begin = i * (count / parts) + std::min(i, count % parts);
        const std::uint64_t share = count / parts + (i < count % parts);
        CountRun(static_cast<std::uint32_t>(first + begin), share, partial[i].data());
    });
    for (const std::vector<std::uint64_t>& part : partial) {
        for (int p = 0; p < kPickCount; ++p)
            counts[p] += part[p];
    }
}

// The first step maps the 2^32 start states one to one onto the 2^32 states v
// (the multiplier is odd). Bit 31 of a state never reaches bits 0..30 of the
// next, and outputs are bits 16..30, so v and v + 2^31 give the same pick: the
// parts count the first half of them, and the sum is doubled.
void CountGeneratorPart(int part, int threads, std::uint64_t* counts)
{
    constexpr std::uint64_t kPart = (std::uint64_t{1} << 31) / kGeneratorParts;
    CountPicksByFirstStep(static_cast<std::uint32_t>(kPart * static_cast<std::uint64_t>(part)), kPart, threads,
                          counts);
}

void CompleteGeneratorCounts(std::vector<std::uint64_t>& counts)
{
    for (std::uint64_t& count : counts)
        count *= 2;
}

std::vector<std::uint64_t> GeneratorCounts(int threads, const std::function<void(int done, int parts)>& progress)
{
    std::vector<std::uint64_t> counts(kPickCount);
    if (progress)
        progress(0, kGeneratorParts);
    for (int part = 0; part < kGeneratorParts; ++part) {
        CountGeneratorPart(part, threads, counts.data());
        if (progress)
            progress(part + 1, kGeneratorParts);
    }
    CompleteGeneratorCounts(counts);
    return counts;
}

OddsSummary Summarize(const std::vector<std::uint64_t>& figures)
{
    OddsSummary summary;
    summary.least = UINT64_MAX;
    PickedNumbers picked = {1, 2, 3, 4, 5};
    do {
        const int index = PickIndex(picked);
        const std::uint64_t figure = figures[index];
        if (figure < summary.least) {
            summary.least = figure;
            summary.leastPicks.clear();
        }
        if (figure == summary.least)
            summary.leastPicks.push_back(index);
        if (figure > summary.most) {
            summary.most = figure;
            summary.mostPicks.clear();
        }
        if (figure == summary.most)
            summary.mostPicks.push_back(index);
        summary.total += figure;
        for (std::int32_t number : picked)
            summary.numberTotals[number] += figure;
    } while (NextPick(picked));
    summary.mostNumber = summary.leastNumber = 1;
    for (int v = 2; v <= kNumberMax; ++v) {
        if (summary.numberTotals[v] > summary.numberTotals[summary.mostNumber])
            summary.mostNumber = v;
        if (summary.numberTotals[v] < summary.numberTotals[summary.leastNumber])
            summary.leastNumber = v;
    }
    return summary;
}

BucketSplit SplitBuckets(std::int32_t n)
{
    const std::int32_t more = BucketSize(n, 0);  // k = 0 has the larger count
    std::int32_t withMore = 0;
    for (std::int32_t k = 0; k < n; ++k)
        withMore += BucketSize(n, k) == more;
    BucketSplit split;
    split.size = 2 * withMore <= n ? more : more - 1;
    for (std::int32_t k = 0; k < n; ++k) {
        if (BucketSize(n, k) == split.size)
            split.ks.push_back(k);
    }
    split.otherSize = split.size == more ? more - 1 : more;
    split.others = n - static_cast<std::int32_t>(split.ks.size());
    return split;
}

UniformityFit FitToUniform(const std::vector<std::uint64_t>& counts)
{
    // The sum of (count - E)^2 / E with E = 2^32/kPickCount, over one common denominator.
    __extension__ typedef __int128 SignedWide;
    Wide squares = 0;
    for (const std::uint64_t count : counts) {
        const SignedWide difference = static_cast<SignedWide>(count) * kPickCount - static_cast<SignedWide>(kGeneratorTotal);
        squares += static_cast<Wide>(difference * difference);
    }
    UniformityFit fit;
    fit.chiSquare = static_cast<long double>(squares) / (static_cast<long double>(kGeneratorTotal) * kPickCount);
    fit.distinct = fit.chiSquare / 2;
    fit.spread = std::sqrt(2.0 * fit.freedom);
    return fit;
}

std::string WideDecimal(Wide value)
{
    char digits[40];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    return std::string(std::make_reverse_iterator(digits + n), std::make_reverse_iterator(digits));
}

long double RatioToUniform(std::uint64_t figure, Wide total)
{
    return static_cast<long double>(figure) * kPickCount / static_cast<long double>(total);
}

long double NumberExcess(const OddsSummary& summary, int v)
{
    // 31 * total_v / (5 * total) - 1, with the numerator worked out exactly.
    __extension__ typedef __int128 SignedWide;
    const SignedWide numerator = static_cast<SignedWide>(summary.numberTotals[v] * 31u) -
                                 static_cast<SignedWide>(summary.total * 5u);
    return 100.0L * static_cast<long double>(numerator) / (5.0L * static_cast<long double>(summary.total));
}
