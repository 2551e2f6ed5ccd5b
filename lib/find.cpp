#include "find.h"

#include <algorithm>
#include <vector>

#include "draw.h"
#include "random.h"

namespace {

constexpr std::uint32_t kOutputCount = 32768;  // a step's output: bits 16..30 of the state
constexpr std::int64_t kCycle = std::int64_t{1} << 32;  // the seed is the second modulo this

// Rough costs in nanoseconds, measured on one core: what the way of a search
// is chosen by, and what its progress is counted in.
constexpr double kFirstDrawCost = 2.5;  // scanning, per second, for the first press
constexpr double kDrawCost = 5;         // and for every later one
constexpr double kStatesCost = 100e6;   // skipping, finding the states that give the pick
constexpr double kPairCost = 1;         // and for every state and press, per span of seeds
constexpr double kMeanStates = 4294967296.0 / 169911;  // states that give a pick, on average
constexpr double kSpanFill = 0.875;     // of the capacity, what a span of seeds is sized to hold

// The number a draw's stage places for `rank` when `drawn` are drawn already:
// as PlaceRank, the (rank+1)-th smallest number not drawn.
inline std::uint32_t NumberOfRank(NumberSet drawn, std::uint32_t rank)
{
    std::uint32_t value = rank + 1;
    for (NumberSet rest = drawn; rest != 0 && static_cast<std::uint32_t>(__builtin_ctz(rest)) <= value;
         rest &= rest - 1)
        ++value;
    return value;
}

// The ranks below n that place a number of `wanted`, as bits.
std::uint32_t RanksInto(NumberSet wanted, NumberSet drawn, std::uint32_t n)
{
    std::uint32_t ranks = 0;
    for (std::uint32_t rank = 0; rank < n; ++rank)
        ranks |= (wanted >> NumberOfRank(drawn, rank) & 1u) << rank;
    return ranks;
}

// A run of generator steps as one map: state -> multiplier * state + offset (mod 2^32).
struct Steps {
    std::uint32_t multiplier;
    std::uint32_t offset;
};

// `first`, then `second`.
constexpr Steps Then(Steps first, Steps second)
{
    return {second.multiplier * first.multiplier, second.multiplier * first.offset + second.offset};
}

constexpr Steps Repeat(Steps step, int count)
{
    Steps all = {1, 0};
    for (int i = 0; i < count; ++i)
        all = Then(all, step);
    return all;
}

// The step undone: state = (next - 1) / a. a is odd, so it has an inverse
// mod 2^32; Newton's iteration doubles the bits that are right, and an odd a
// is its own inverse mod 8.
constexpr Steps StepBack()
{
    std::uint32_t inverse = kRandomMultiplier;
    for (int i = 0; i < 4; ++i)
        inverse *= 2u - kRandomMultiplier * inverse;
    return {inverse, 0u - inverse};
}

// Tells progress.report about every 1/128 of the estimated total work.
struct Progress {
    const SearchProgress& report;
    std::int64_t total;
    std::int64_t done;
    std::int64_t next;
};

Progress StartProgress(const SearchProgress& report, double estimate)
{
    Progress progress = {report, static_cast<std::int64_t>(std::min(std::max(estimate, 1.0), 1e18)), 0, 0};
    if (report)
        report(0, progress.total);
    progress.next = std::max<std::int64_t>(progress.total / 128, 1);
    return progress;
}

void Advance(Progress& progress, double work)
{
    // Short of total until the end: the total was only an estimate.
    progress.done = std::min(progress.done + static_cast<std::int64_t>(work), progress.total - 1);
    if (progress.done >= progress.next && progress.report) {
        progress.report(progress.done, progress.total);
        progress.next = progress.done + std::max<std::int64_t>(progress.total / 128, 1);
    }
}

void Finish(const Progress& progress)
{
    if (progress.report)
        progress.report(progress.total, progress.total);
}

double ScanCost(std::int64_t seconds, int presses)
{
    if (seconds <= 0 || presses <= 0)
        return 0;
    return static_cast<double>(seconds) * (kFirstDrawCost + (presses - 1) * kDrawCost);
}

// Sorting out the starts of `count` seeds, `states` states giving the pick:
// a pass over the states and presses per span of seeds.
double SpanCost(std::int64_t count, int presses, double states, std::size_t capacity)
{
    const double perPass = states * presses;
    const double passes = 1 + perPass * static_cast<double>(count) / static_cast<double>(kCycle) /
                                  std::max(kSpanFill * static_cast<double>(capacity), 1.0);
    return passes * perPass * kPairCost;
}

// The window's seconds cut at every multiple of 2^32: seconds base+first ..
// base+last for seeds first..last; visit(base, first, last) for each, in order.
template <typename Visit>
void ForEachCycle(std::int64_t from, std::int64_t to, Visit visit)
{
    for (std::int64_t base = from - from % kCycle; base <= to; base += kCycle)
        visit(base, static_cast<std::uint32_t>(std::max(from, base) - base),
              static_cast<std::uint32_t>(std::min(to, base + kCycle - 1) - base));
}

double SkipCost(std::int64_t from, std::int64_t to, int presses, std::size_t capacity)
{
    double cost = kStatesCost;
    ForEachCycle(from, to, [&](std::int64_t, std::uint32_t first, std::uint32_t last) {
        cost += SpanCost(std::int64_t{last} - first + 1, presses, kMeanStates, capacity);
    });
    return cost;
}

// What a draw whose first number is in `wanted` must do next to give it: for
// one second number of wanted, the outputs that place it, and the ranks that
// then place a third number of wanted, and after third rank r a fourth.
struct SecondStage {
    std::uint32_t low;  // outputs low..high-1
    std::uint32_t high;
    std::uint32_t thirdRanks;
    std::uint32_t fourthRanks[kNumberMax];
};

// Up to 4 of them, for a draw with the first number drawn.
int SecondStages(NumberSet wanted, NumberSet drawn, SecondStage* stages)
{
    int count = 0;
    const std::uint32_t n = kNumberMax - 1;
    for (std::uint32_t rank = 0; rank < n; ++rank) {
        const NumberSet two = drawn | NumberSet{1} << NumberOfRank(drawn, rank);
        if ((two & ~wanted) != 0)
            continue;
        SecondStage& stage = stages[count++];
        stage = {FirstOutputOf(rank, n), FirstOutputOf(rank + 1, n), RanksInto(wanted, two, n - 1), {}};
        for (std::uint32_t rank3 = 0; rank3 < n - 1; ++rank3)
            stage.fourthRanks[rank3] = RanksInto(wanted, two | NumberSet{1} << NumberOfRank(two, rank3), n - 2);
    }
    return count;
}

// Appends to states those of high * 2^16 + lows[i], i from begin to end, that
// give `wanted`, their second output being in stage's range.
void TryLows(NumberSet wanted, std::uint32_t high, const std::uint16_t* lows, std::uint32_t begin, std::uint32_t end,
             const SecondStage& stage, std::vector<std::uint32_t>& states)
{
    constexpr Steps kThird = Repeat({kRandomMultiplier, 1u}, 2);
    constexpr Steps kFourth = Repeat({kRandomMultiplier, 1u}, 3);
    constexpr Steps kBack = StepBack();
    const auto rank = [](Steps steps, std::uint32_t v, std::uint32_t n) {
        return RankOfState(steps.multiplier * v + steps.offset, n);
    };
    // The third output keeps one in ten: collected without a branch, which
    // would go wrong as often.
    std::uint32_t kept[1024];
    for (std::uint32_t chunk = begin; chunk < end; chunk += 1024) {
        const std::uint32_t chunkEnd = std::min(end, chunk + 1024);
        std::uint32_t keptCount = 0;
        for (std::uint32_t i = chunk; i < chunkEnd; ++i) {
            const std::uint32_t v = high << 16 | lows[i];
            kept[keptCount] = v;
            keptCount += stage.thirdRanks >> rank(kThird, v, kNumberMax - 2) & 1u;
        }
        for (std::uint32_t k = 0; k < keptCount; ++k) {
            const std::uint32_t v = kept[k];
            if ((stage.fourthRanks[rank(kThird, v, kNumberMax - 2)] >> rank(kFourth, v, kNumberMax - 3) & 1u) &&
                DrawSet(kBack.multiplier * v + kBack.offset, wanted) == wanted)
                states.push_back(v);
        }
    }
}

// Every state v below 2^31 that a draw's first step can leave for the draw to
// give `wanted`. v + 2^31 gives the same draw, as bit 31 of a state never
// reaches bits 0..30 of the next.
//
// With v = H * 2^16 + L, the first output is H mod 2^15, and the next state
// a * v + 1 has the high half (a * H + h(L)) mod 2^16, h(L) being the high
// half of a * L + 1 (mod 2^32): the low half of a * H * 2^16 is zero. So the
// second output is (a * H + h(L)) mod 2^15, and for a given H the L whose
// second output falls in a range are those whose h(L) mod 2^15 falls in that
// range moved by -a * H: with the L sorted by h(L) mod 2^15, a run of them, or
// two where the range wraps past 2^15. So only some 5/31 * 4/30 of all v come
// up, to be tried on their later outputs.
std::vector<std::uint32_t> StatesGiving(NumberSet wanted, Progress& progress)
{
    constexpr std::uint32_t kLows = 65536;
    const auto carry = [](std::uint32_t low) { return OutputOfState(kRandomMultiplier * low + 1u); };
    std::vector<std::uint32_t> start(kOutputCount + 1);  // the L with h(L) mod 2^15 = x are from start[x] on
    for (std::uint32_t low = 0; low < kLows; ++low)
        ++start[carry(low) + 1];
    for (std::uint32_t x = 0; x < kOutputCount; ++x)
        start[x + 1] += start[x];
    std::vector<std::uint16_t> sorted(kLows);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::uint32_t low = 0; low < kLows; ++low)
        sorted[next[carry(low)]++] = static_cast<std::uint16_t>(low);

    const std::uint32_t firstRanks = RanksInto(wanted, 0, kNumberMax);
    std::uint32_t rows = 0;
    for (std::uint32_t rank = 0; rank < static_cast<std::uint32_t>(kNumberMax); ++rank)
        rows += (firstRanks >> rank & 1u) * (FirstOutputOf(rank + 1, kNumberMax) - FirstOutputOf(rank, kNumberMax));
    std::vector<std::uint32_t> states;
    for (std::uint32_t rank = 0; rank < static_cast<std::uint32_t>(kNumberMax); ++rank) {
        if (!(firstRanks >> rank & 1u))
            continue;
        SecondStage stages[kNumberMax];
        const int stageCount = SecondStages(wanted, NumberSet{1} << NumberOfRank(0, rank), stages);
        for (std::uint32_t high = FirstOutputOf(rank, kNumberMax); high < FirstOutputOf(rank + 1, kNumberMax); ++high) {
            for (int s = 0; s < stageCount; ++s) {
                const std::uint32_t x0 = (stages[s].low - kRandomMultiplier * high) & (kOutputCount - 1);
                const std::uint32_t x1 = x0 + stages[s].high - stages[s].low;
                TryLows(wanted, high, sorted.data(), start[x0], start[std::min(x1, kOutputCount)], stages[s], states);
                if (x1 > kOutputCount)
                    TryLows(wanted, high, sorted.data(), 0, start[x1 - kOutputCount], stages[s], states);
            }
            Advance(progress, kStatesCost / rows);
        }
    }
    return states;
}

// The starts among seeds first..last, each as seed * 2^32 + press, into hits;
// false, hits left unfinished, once they are more than capacity.
bool CollectStarts(const std::vector<std::uint32_t>& states, std::uint32_t first, std::uint32_t last, int presses,
                   std::size_t capacity, std::vector<std::uint64_t>& hits, Progress& progress)
{
    hits.clear();
    // Press p's draw starts with generator step 2 + 5p from the seed (SeedRandom
    // takes one step), so the state its first step leaves goes back to the seed
    // by as many steps undone.
    const Steps back = StepBack();
    const Steps pressBack = Repeat(back, kNumberCount);
    Steps toSeed = Repeat(back, 2);
    const std::uint32_t span = last - first;
    for (int press = 0; press < presses; ++press) {
        for (const std::uint32_t v : states) {
            // v + 2^31 goes back to seed + 2^31: the multiplier is odd.
            const std::uint32_t seed = toSeed.multiplier * v + toSeed.offset;
            if (seed - first <= span)
                hits.push_back(std::uint64_t{seed} << 32 | static_cast<std::uint32_t>(press));
            if ((seed ^ 0x80000000u) - first <= span)
                hits.push_back(std::uint64_t{seed ^ 0x80000000u} << 32 | static_cast<std::uint32_t>(press));
        }
        Advance(progress, 2.0 * static_cast<double>(states.size()) * kPairCost);
        if (hits.size() > capacity)
            return false;
        toSeed = Then(pressBack, toSeed);
    }
    return true;
}

// Kept out of line: a WebAssembly engine that starts on quickly made code moves a function
// to its optimised code only at its next call, so the scan is made of many short calls.
__attribute__((noinline)) void ScanChunk(NumberSet wanted, std::int64_t begin, std::int64_t end, int presses,
                                         const FoundStart& found)
{
    for (std::int64_t second = begin; second <= end; ++second) {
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

void Scan(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, const FoundStart& found,
          Progress& progress)
{
    // Reports by chunks of some 65536 draws: seldom enough to cost nothing.
    const std::int64_t chunk = std::max(std::int64_t{65536} / std::max(presses, 1), std::int64_t{1});
    for (std::int64_t begin = from; begin <= to; begin += chunk) {
        const std::int64_t end = std::min(to, begin + chunk - 1);
        ScanChunk(wanted, begin, end, presses, found);
        Advance(progress, ScanCost(end - begin + 1, presses));
    }
}

}  // namespace

// The generator and the draw inline, on a local state, with the numbers as a
// bit set: a search visits tens of millions of seconds, and the first number
// drawn rules out all but 5 in 31 of them.
NumberSet DrawSet(std::uint32_t state, NumberSet within)
{
    NumberSet drawn = 0;
    for (int stage = 0; stage < kNumberCount; ++stage) {
        state = state * kRandomMultiplier + 1u;
        const std::uint32_t rank = RankOfState(state, static_cast<std::uint32_t>(kNumberMax - stage));
        const std::uint32_t value = NumberOfRank(drawn, rank);
        drawn |= NumberSet{1} << value;
        if (!(within >> value & 1u))
            break;
    }
    return drawn;
}

void ScanStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, const FoundStart& found,
                const SearchProgress& progress)
{
    Progress counted = StartProgress(progress, ScanCost(to - from + 1, presses));
    Scan(wanted, from, to, presses, found, counted);
    Finish(counted);
}

void SkipToStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, const FoundStart& found,
                  const SearchProgress& progress, std::size_t capacity)
{
    Progress counted = StartProgress(progress, from > to || presses <= 0 ? 0 : SkipCost(from, to, presses, capacity));
    if (from > to || presses <= 0) {
        Finish(counted);
        return;
    }
    const std::vector<std::uint32_t> states = StatesGiving(wanted, counted);
    if (states.empty()) {
        Finish(counted);
        return;
    }
    // Spans of seeds expected to hold kSpanFill of capacity starts: the seeds of
    // the starts are spread evenly enough that few hold more. One that does is
    // halved until it does not, and a single seed is drawn at instead.
    const double perSeed = 2.0 * static_cast<double>(states.size()) * presses / static_cast<double>(kCycle);
    const auto usual = static_cast<std::int64_t>(
        std::min(static_cast<double>(kCycle), std::max(1.0, kSpanFill * static_cast<double>(capacity) / perSeed)));
    std::vector<std::uint64_t> hits;
    ForEachCycle(from, to, [&](std::int64_t base, std::uint32_t first, std::uint32_t last) {
        for (std::int64_t seed = first; seed <= last;) {
            std::int64_t count = std::min(usual, std::int64_t{last} - seed + 1);
            const auto spanFirst = static_cast<std::uint32_t>(seed);
            while (count > 1 && !CollectStarts(states, spanFirst, static_cast<std::uint32_t>(seed + count - 1), presses,
                                               capacity, hits, counted))
                count /= 2;
            if (count == 1) {
                Scan(wanted, base + seed, base + seed, presses, found, counted);
            } else {
                std::sort(hits.begin(), hits.end());
                for (const std::uint64_t hit : hits)
                    found(base + static_cast<std::int64_t>(hit >> 32), static_cast<int>(hit & 0xFFFFFFFFu));
            }
            seed += count;
        }
    });
    Finish(counted);
}

void FindStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, const FoundStart& found,
                const SearchProgress& progress)
{
    if (from <= to && SkipCost(from, to, presses, kHitCapacity) < ScanCost(to - from + 1, presses))
        SkipToStarts(wanted, from, to, presses, found, progress);
    else
        ScanStarts(wanted, from, to, presses, found, progress);
}
