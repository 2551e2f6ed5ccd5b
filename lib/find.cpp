#include "find.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "draw.h"
#include "random.h"
#include "share_out.h"
#include "state_filter.h"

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
constexpr double kSpanStarts = 65536;   // the starts a span of a search in parts is cut to hold, at most
constexpr double kSpanWork = 20e6;      // and the work a scanned span is cut to take, at most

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

// Sorting out the starts of seconds from..to.
double StartsCost(std::int64_t from, std::int64_t to, int presses, double states, std::size_t capacity)
{
    double cost = 0;
    ForEachCycle(from, to, [&](std::int64_t, std::uint32_t first, std::uint32_t last) {
        cost += SpanCost(std::int64_t{last} - first + 1, presses, states, capacity);
    });
    return cost;
}

double SkipCost(std::int64_t from, std::int64_t to, int presses, std::size_t capacity)
{
    return kStatesCost + StartsCost(from, to, presses, kMeanStates, capacity);
}

// What a draw whose first number is in `wanted` must do next to give it: for
// one second number of wanted, the outputs that place it, and the third and
// fourth outputs that then place a third and a fourth number of wanted.
struct SecondStage {
    std::uint32_t low;  // outputs low..high-1
    std::uint32_t high;
    LaterOutputs later;
};

// The outputs that give rank `rank` among n.
constexpr OutputRun RunOfRank(std::uint32_t rank, std::uint32_t n)
{
    return {FirstOutputOf(rank, n), FirstOutputOf(rank + 1, n) - FirstOutputOf(rank, n)};
}

// Up to 4 of them, for a draw with the first number drawn. Once two numbers of
// wanted are drawn, three are left for the third, and then two for the fourth.
int SecondStages(NumberSet wanted, NumberSet drawn, SecondStage* stages)
{
    int count = 0;
    const std::uint32_t n = kNumberMax - 1;
    for (std::uint32_t rank = 0; rank < n; ++rank) {
        const NumberSet two = drawn | NumberSet{1} << NumberOfRank(drawn, rank);
        if ((two & ~wanted) != 0)
            continue;
        SecondStage& stage = stages[count++];
        stage = {FirstOutputOf(rank, n), FirstOutputOf(rank + 1, n), {}};
        int third = 0;
        for (std::uint32_t rank3 = 0; rank3 < n - 1 && third < 3; ++rank3) {
            const NumberSet three = two | NumberSet{1} << NumberOfRank(two, rank3);
            if ((three & ~wanted) != 0)
                continue;
            stage.later.third[third] = RunOfRank(rank3, n - 1);
            int fourth = 0;
            for (std::uint32_t rank4 = 0; rank4 < n - 2 && fourth < 2; ++rank4) {
                if ((wanted >> NumberOfRank(three, rank4) & 1u) != 0)
                    stage.later.fourth[third][fourth++] = RunOfRank(rank4, n - 2);
            }
            ++third;
        }
    }
    return count;
}

// Appends to states those of high * 2^16 + lows[i], i from begin to end, that
// give `wanted`, their second output being in stage's range. All are tested on
// their third and fourth outputs first, in a loop the compiler vectorises,
// which keeps one in a hundred or so; those are collected after, and drawn.
void TryLows(NumberSet wanted, std::uint32_t high, const std::uint16_t* lows, std::uint32_t begin, std::uint32_t end,
             const SecondStage& stage, std::vector<std::uint32_t>& states)
{
    constexpr Steps kBack = StepBack();
    constexpr std::uint32_t kChunk = 1024;
    std::uint8_t fits[kChunk];
    for (std::uint32_t chunk = begin; chunk < end; chunk += kChunk) {
        const std::uint32_t count = std::min(end - chunk, kChunk);
        FitLaterOutputs(high, lows + chunk, count, stage.later, fits);
        // Eight at a time, as one word: most words keep none.
        std::fill(fits + count, fits + ((count + 7) & ~7u), std::uint8_t{0});
        for (std::uint32_t i = 0; i < count; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, fits + i, sizeof word);
            for (; word != 0; word &= word - 1) {
                const std::uint32_t v = high << 16 | lows[chunk + i + (static_cast<std::uint32_t>(__builtin_ctzll(word)) >> 3)];
                if (DrawSet(kBack.multiplier * v + kBack.offset, wanted) == wanted)
                    states.push_back(v);
            }
        }
    }
}

// The low halves L of a state sorted by h(L) mod 2^15 (below), and where each
// value of it starts among them: the same for every search, made once.
struct SortedLows {
    std::vector<std::uint32_t> start;  // the L with h(L) mod 2^15 = x are from start[x] on
    std::vector<std::uint16_t> sorted;
};

const SortedLows& LowsByCarry()
{
    static const SortedLows lows = [] {
        constexpr std::uint32_t kLows = 65536;
        const auto carry = [](std::uint32_t low) { return OutputOfState(kRandomMultiplier * low + 1u); };
        SortedLows made = {std::vector<std::uint32_t>(kOutputCount + 1), std::vector<std::uint16_t>(kLows)};
        for (std::uint32_t low = 0; low < kLows; ++low)
            ++made.start[carry(low) + 1];
        for (std::uint32_t x = 0; x < kOutputCount; ++x)
            made.start[x + 1] += made.start[x];
        std::vector<std::uint32_t> next(made.start.begin(), made.start.end() - 1);
        for (std::uint32_t low = 0; low < kLows; ++low)
            made.sorted[next[carry(low)]++] = static_cast<std::uint16_t>(low);
        return made;
    }();
    return lows;
}

// The first outputs H whose first rank places a number of `wanted`, in order,
// as rows: visit(row, rank, high) for each; returns how many there are.
template <typename Visit>
std::uint32_t ForEachRow(NumberSet wanted, Visit visit)
{
    const std::uint32_t firstRanks = RanksInto(wanted, 0, kNumberMax);
    std::uint32_t row = 0;
    for (std::uint32_t rank = 0; rank < static_cast<std::uint32_t>(kNumberMax); ++rank) {
        if (!(firstRanks >> rank & 1u))
            continue;
        for (std::uint32_t high = FirstOutputOf(rank, kNumberMax); high < FirstOutputOf(rank + 1, kNumberMax); ++high)
            visit(row++, rank, high);
    }
    return row;
}

// The rows of part `part` of `parts`: first..end-1.
struct Rows {
    std::uint32_t first;
    std::uint32_t end;
    std::uint32_t all;
};

Rows RowsOfPart(NumberSet wanted, int part, int parts)
{
    const std::uint32_t all = ForEachRow(wanted, [](std::uint32_t, std::uint32_t, std::uint32_t) {});
    const auto at = [&](int p) {
        return static_cast<std::uint32_t>(std::uint64_t{all} * static_cast<std::uint32_t>(p) /
                                          static_cast<std::uint32_t>(parts));
    };
    return {at(part), at(part + 1), all};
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
//
// Here, those whose H is among `rows`, in order of H.
std::vector<std::uint32_t> StatesGiving(NumberSet wanted, Rows rows, Progress& progress)
{
    const SortedLows& lows = LowsByCarry();
    std::vector<std::uint32_t> states;
    SecondStage stages[kNumberMax];
    int stageCount = 0;
    std::uint32_t stagesRank = kNumberMax;
    ForEachRow(wanted, [&](std::uint32_t row, std::uint32_t rank, std::uint32_t high) {
        if (row < rows.first || row >= rows.end)
            return;
        if (rank != stagesRank) {
            stageCount = SecondStages(wanted, NumberSet{1} << NumberOfRank(0, rank), stages);
            stagesRank = rank;
        }
        for (int s = 0; s < stageCount; ++s) {
            const std::uint32_t x0 = (stages[s].low - kRandomMultiplier * high) & (kOutputCount - 1);
            const std::uint32_t x1 = x0 + stages[s].high - stages[s].low;
            TryLows(wanted, high, lows.sorted.data(), lows.start[x0], lows.start[std::min(x1, kOutputCount)],
                    stages[s], states);
            if (x1 > kOutputCount)
                TryLows(wanted, high, lows.sorted.data(), 0, lows.start[x1 - kOutputCount], stages[s], states);
        }
        Advance(progress, kStatesCost / rows.all);
    });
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

// The starts among seconds from..to from the states that give the pick, in
// order: SkipToStarts' second stage. Spans of seeds expected to hold kSpanFill
// of capacity starts: the seeds of the starts are spread evenly enough that few
// hold more. One that does is halved until it does not, and a single seed is
// drawn at instead.
void StartsIn(NumberSet wanted, const std::vector<std::uint32_t>& states, std::int64_t from, std::int64_t to,
              int presses, const FoundStart& found, std::size_t capacity, Progress& counted)
{
    if (states.empty() || from > to || presses <= 0)
        return;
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
}

bool WorksBack(std::int64_t from, std::int64_t to, int presses)
{
    return from <= to && SkipCost(from, to, presses, kHitCapacity) < ScanCost(to - from + 1, presses);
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
    if (from <= to && presses > 0) {
        const std::vector<std::uint32_t> states = StatesGiving(wanted, RowsOfPart(wanted, 0, 1), counted);
        StartsIn(wanted, states, from, to, presses, found, capacity, counted);
    }
    Finish(counted);
}

void FindStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, const FoundStart& found,
                const SearchProgress& progress)
{
    if (WorksBack(from, to, presses))
        SkipToStarts(wanted, from, to, presses, found, progress);
    else
        ScanStarts(wanted, from, to, presses, found, progress);
}

FindPlan PlanFind(std::int64_t from, std::int64_t to, int presses, int parts)
{
    const bool back = WorksBack(from, to, presses);
    const std::int64_t seconds = std::max<std::int64_t>(to - from + 1, 0);
    const double draws = static_cast<double>(seconds) * std::max(presses, 0);
    double spans = 1;
    if (back) {
        // Every span makes a pass over all the states and presses: more than the
        // starts need only while that costs less than finding the states did.
        const double starts = draws * kMeanStates / static_cast<double>(kCycle);
        const double pass = kMeanStates * presses * kPairCost;
        spans = std::max(std::ceil(starts / (kSpanFill * kSpanStarts)), std::min<double>(parts, kStatesCost / pass));
    } else {
        spans = std::max(std::ceil(ScanCost(seconds, presses) / kSpanWork), static_cast<double>(parts));
    }
    const auto count = static_cast<std::int64_t>(std::min(std::max(spans, 1.0), static_cast<double>(seconds)));
    const double work = back ? SkipCost(from, to, presses, kHitCapacity) : ScanCost(seconds, presses);
    return {back, from, to, count, static_cast<std::int64_t>(std::min(work, 1e18))};
}

SecondSpan SpanOf(const FindPlan& plan, std::int64_t span)
{
    const std::int64_t seconds = plan.to - plan.from + 1;
    const std::int64_t each = seconds / plan.spans;
    const std::int64_t longer = seconds % plan.spans;  // the first spans have a second more
    const std::int64_t first = plan.from + span * each + std::min(span, longer);
    return {first, first + each + (span < longer ? 1 : 0) - 1};
}

std::vector<std::uint32_t> StatesPart(NumberSet wanted, int part, int parts, const SearchProgress& progress)
{
    const Rows rows = RowsOfPart(wanted, part, parts);
    Progress counted = StartProgress(progress, kStatesCost * (rows.end - rows.first) / std::max(rows.all, 1u));
    std::vector<std::uint32_t> states = StatesGiving(wanted, rows, counted);
    Finish(counted);
    return states;
}

void StartsFromStates(NumberSet wanted, const std::vector<std::uint32_t>& states, SecondSpan span, int presses,
                      const FoundStart& found, const SearchProgress& progress, std::size_t capacity)
{
    Progress counted = StartProgress(
        progress, StartsCost(span.first, span.last, presses, 2.0 * static_cast<double>(states.size()), capacity));
    StartsIn(wanted, states, span.first, span.last, presses, found, capacity, counted);
    Finish(counted);
}

void FindStartsInParts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, int threads,
                       const FoundInSlot& found, const std::function<void(int slot)>& written,
                       const SearchProgress& progress)
{
    // Eight parts a thread, so that a thread that is slow to start holds the others up little.
    const int parts = 8 * threads;
    const FindPlan plan = PlanFind(from, to, presses, parts);
    const int slots = InOrderSlots(threads);
    // Each part tells its own progress; what they have done in all is added up here.
    std::atomic<std::int64_t> done{0};
    const std::int64_t total = std::max<std::int64_t>(plan.work, 1);
    const auto tell = [&] {
        if (progress)
            progress(std::min(done.load(), total - 1), total);
    };
    const auto counted = [&done] {
        return SearchProgress([&done, before = std::int64_t{0}](std::int64_t now, std::int64_t) mutable {
            done += now - before;
            before = now;
        });
    };
    tell();
    std::vector<std::uint32_t> states;
    if (plan.worksBack) {
        std::vector<std::vector<std::uint32_t>> partStates(static_cast<std::size_t>(parts));
        ShareOutInOrder(
            parts, threads,
            [&](std::int64_t part) {
                partStates[static_cast<std::size_t>(part)] =
                    StatesPart(wanted, static_cast<int>(part), parts, counted());
            },
            [&](std::int64_t part) {
                const std::vector<std::uint32_t>& some = partStates[static_cast<std::size_t>(part)];
                states.insert(states.end(), some.begin(), some.end());
                tell();
            },
            tell);
    }
    ShareOutInOrder(
        plan.spans, threads,
        [&](std::int64_t span) {
            const int slot = static_cast<int>(span % slots);
            const FoundStart foundHere = [&found, slot](std::int64_t second, int press) { found(slot, second, press); };
            const SecondSpan seconds = SpanOf(plan, span);
            if (plan.worksBack)
                StartsFromStates(wanted, states, seconds, presses, foundHere, counted());
            else
                ScanStarts(wanted, seconds.first, seconds.last, presses, foundHere, counted());
        },
        [&](std::int64_t span) {
            written(static_cast<int>(span % slots));
            tell();
        },
        tell);
    if (progress)
        progress(total, total);
}
