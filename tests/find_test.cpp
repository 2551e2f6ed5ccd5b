#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "draw.h"
#include "find.h"
#include "calendar.h"
#include "random.h"
#include "search.h"
#include "share_out.h"
#include "state_filter.h"

namespace {

constexpr std::int64_t kCycle = std::int64_t{1} << 32;

// The pick DrawNumbers gives from generator state `state`, as a set.
NumberSet RealDrawSet(std::uint32_t state)
{
    RandomState = state;
    PickedNumbers picked;
    DrawNumbers(picked);
    return SetOf(picked);
}

// The pick the program shows after `press` presses when started in `second`.
NumberSet PickAt(std::int64_t second, int press)
{
    SeedRandom(static_cast<std::uint32_t>(second));
    PickedNumbers picked = {};
    for (int p = 0; p <= press; ++p)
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

using Progressed = std::vector<std::pair<std::int64_t, std::int64_t>>;

// FindStarts, and each way it may take forced, the skipping one also with
// room for so few starts that it must split its spans of seeds, down to
// single seeds when one seed has more starts than that.
enum class Taken { kChosen, kScanning, kSkipping };

struct Way {
    const char* name;
    Taken taken;
    std::size_t capacity;  // when skipping
};

const Way kWays[] = {
    {"FindStarts", Taken::kChosen, 0},
    {"scanning", Taken::kScanning, 0},
    {"skipping", Taken::kSkipping, kHitCapacity},
    {"skipping, room for 1 start", Taken::kSkipping, 1},
};

Hits Search(const Way& way, NumberSet wanted, std::int64_t from, std::int64_t to, int presses,
            Progressed* progressed = nullptr)
{
    Hits hits;
    const FoundStart found = [&](std::int64_t second, int press) { hits.emplace_back(second, press); };
    const SearchProgress progress = [&](std::int64_t done, std::int64_t total) {
        if (progressed != nullptr)
            progressed->emplace_back(done, total);
    };
    switch (way.taken) {
    case Taken::kChosen:
        FindStarts(wanted, from, to, presses, found, progress);
        break;
    case Taken::kScanning:
        ScanStarts(wanted, from, to, presses, found, progress);
        break;
    case Taken::kSkipping:
        SkipToStarts(wanted, from, to, presses, found, progress, way.capacity);
        break;
    }
    return hits;
}

// One total throughout, done never going back, and the last call at the total.
void ExpectWellFormed(const Progressed& progressed, const std::string& what)
{
    ASSERT_FALSE(progressed.empty()) << what;
    const std::int64_t total = progressed.back().second;
    EXPECT_EQ(progressed.back().first, total) << what;
    for (std::size_t i = 0; i < progressed.size(); ++i) {
        EXPECT_EQ(progressed[i].second, total) << what << ", call " << i;
        EXPECT_TRUE(progressed[i].first >= 0 && progressed[i].first <= total) << what << ", call " << i;
        if (i > 0)
            EXPECT_GE(progressed[i].first, progressed[i - 1].first) << what << ", call " << i;
    }
}

struct WindowCase {
    const char* name;
    std::int64_t from;
    std::int64_t to;
    int presses;
};

// Over windows at the ends of the clock and around 2^31 and 2^32 seconds and
// their multiples, where the seed wraps, and with later presses, every way
// finds what the plain way finds, in its order. The pick looked for is the
// one at the first press of the first second, or at the last press of the
// last one, so that that end is found.
TEST(Find, EveryWayEqualsThePlainWay)
{
    const WindowCase cases[] = {
        {"2001-09-09, four picks", 1000000000 - 10000, 1000000000 + 10000, 4},
        {"from the first second", 0, 15000, 2},
        {"across 2^31 seconds", (std::int64_t{1} << 31) - 10000, (std::int64_t{1} << 31) + 10000, 3},
        {"across 2^32 seconds", kCycle - 10000, kCycle + 10000, 3},
        {"across 58 * 2^32 seconds", 58 * kCycle - 10000, 58 * kCycle + 10000, 2},
        {"up to the last second", kLastSecond - 15000, kLastSecond, 2},
    };
    bool atLast = false;
    for (const WindowCase& c : cases) {
        atLast = !atLast;
        const Hits::value_type end = atLast ? Hits::value_type(c.to, c.presses - 1) : Hits::value_type(c.from, 0);
        const NumberSet wanted = PickAt(end.first, end.second);
        const Hits plain = PlainSearch(wanted, c.from, c.to, c.presses);
        ASSERT_NE(std::find(plain.begin(), plain.end(), end), plain.end()) << c.name;
        for (const Way& way : kWays)
            EXPECT_EQ(Search(way, wanted, c.from, c.to, c.presses), plain) << c.name << ", " << way.name;
    }
}

// One second that shows the same pick at two presses, seen with room for
// fewer starts than that second has, and with room for plenty.
TEST(Find, SecondsShowingAPickTwice)
{
    std::int64_t twice = -1;
    NumberSet wanted = 0;
    int presses = 0;
    for (std::int64_t second = 1000000000; twice < 0; ++second) {
        SeedRandom(static_cast<std::uint32_t>(second));
        std::map<NumberSet, int> seen;
        for (int press = 0; press < 1000 && twice < 0; ++press) {
            PickedNumbers picked;
            DrawNumbers(picked);
            if (seen.count(SetOf(picked)) != 0) {
                twice = second;
                wanted = SetOf(picked);
                presses = press + 1;
            }
            seen[SetOf(picked)] = press;
        }
    }
    const Hits plain = PlainSearch(wanted, twice - 30, twice + 30, presses);
    ASSERT_EQ(std::count_if(plain.begin(), plain.end(), [&](const auto& hit) { return hit.first == twice; }), 2);
    for (const Way& way : kWays)
        EXPECT_EQ(Search(way, wanted, twice - 30, twice + 30, presses), plain) << way.name;
}

// Whole cycles of the seed, too long for the plain way. Every start found
// shows the pick, none comes twice and they come in order; and as many come
// as there should: each press's draw starts from a state one to one with the
// seed, and of the 2^32 states 25542 give 3 8 9 11 19, as
// `tessavro-picks --odds --generator --csv` counts them (and as many seconds
// the plain scan found over the whole clock, run once).
TEST(Find, WholeCyclesFindEveryStart)
{
    const NumberSet wanted = NumberSet{1} << 3 | NumberSet{1} << 8 | NumberSet{1} << 9 | NumberSet{1} << 11 |
                             NumberSet{1} << 19;
    constexpr std::size_t kStates = 25542;
    const WindowCase cases[] = {
        {"the whole clock", 0, kCycle - 1, 1},
        {"three cycles, in four parts, to the last second", kLastSecond - 3 * kCycle + 1, kLastSecond, 2},
    };
    const Way skippingSpans = {"skipping, room for 1000 starts", Taken::kSkipping, 1000};
    for (const WindowCase& c : cases) {
        const auto cycles = static_cast<std::size_t>((c.to - c.from + 1) / kCycle);
        for (const Way* way : {&kWays[0], &kWays[2], &skippingSpans}) {
            const std::string what = std::string(c.name) + ", " + way->name;
            Progressed progressed;
            const Hits hits = Search(*way, wanted, c.from, c.to, c.presses, &progressed);
            EXPECT_EQ(hits.size(), cycles * static_cast<std::size_t>(c.presses) * kStates) << what;
            ASSERT_FALSE(hits.empty()) << what;
            EXPECT_TRUE(hits.front().first >= c.from && hits.back().first <= c.to) << what;
            for (std::size_t i = 0; i < hits.size(); ++i) {
                ASSERT_EQ(PickAt(hits[i].first, hits[i].second), wanted) << what << ", start " << i;
                if (i > 0)
                    ASSERT_LT(hits[i - 1], hits[i]) << what << ", start " << i;
            }
            ExpectWellFormed(progressed, what);
            EXPECT_GE(progressed.size(), 100u) << what;
        }
    }
}

// A long scan reports as often as a long skipping search, and even a search
// with nothing to do ends at its total.
TEST(Find, ProgressReachesTheTotal)
{
    const NumberSet wanted = PickAt(1000000000, 0);
    Progressed progressed;
    Search(kWays[1], wanted, 1000000000, 1000000000 + (1 << 24), 1, &progressed);
    ExpectWellFormed(progressed, "scanning 2^24 seconds");
    EXPECT_GE(progressed.size(), 100u);
    for (const Way& way : kWays) {
        for (const WindowCase& c : {WindowCase{"one second", 1000000000, 1000000000, 1},
                                    WindowCase{"no seconds", 1000000000, 999999999, 1},
                                    WindowCase{"no presses", 1000000000, 1000000010, 0}}) {
            progressed.clear();
            Search(way, wanted, c.from, c.to, c.presses, &progressed);
            ExpectWellFormed(progressed, std::string(c.name) + ", " + way.name);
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

// The recipe of find.h run one part after another: the states of `stateParts`
// parts joined in order, then every span's starts in order, the plan's way or,
// with `otherWay`, the other.
Hits InParts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, int parts, int stateParts,
             bool otherWay)
{
    FindPlan plan = PlanFind(from, to, presses, parts);
    plan.worksBack = plan.worksBack != otherWay;
    Hits hits;
    const FoundStart found = [&](std::int64_t second, int press) { hits.emplace_back(second, press); };
    std::vector<std::uint32_t> states;
    if (plan.worksBack) {
        for (int part = 0; part < stateParts; ++part) {
            const std::vector<std::uint32_t> some = StatesPart(wanted, part, stateParts);
            states.insert(states.end(), some.begin(), some.end());
        }
    }
    std::int64_t next = plan.from;
    for (std::int64_t span = 0; span < plan.spans; ++span) {
        const SecondSpan seconds = SpanOf(plan, span);
        EXPECT_EQ(seconds.first, next) << "span " << span << " of " << plan.spans;
        EXPECT_LE(seconds.first, seconds.last) << "span " << span << " of " << plan.spans;
        next = seconds.last + 1;
        if (plan.worksBack)
            StartsFromStates(wanted, states, seconds, presses, found);
        else
            ScanStarts(wanted, seconds.first, seconds.last, presses, found);
    }
    EXPECT_EQ(next, from <= to ? to + 1 : from);
    return hits;
}

// FindStartsInParts on `threads` threads: the starts of each slot, gathered as
// each span is written, in order.
Hits OnThreads(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, int threads)
{
    std::vector<Hits> slots(static_cast<std::size_t>(InOrderSlots(threads)));
    Hits hits;
    FindStartsInParts(
        wanted, from, to, presses, threads,
        [&](int slot, std::int64_t second, int press) { slots[static_cast<std::size_t>(slot)].emplace_back(second, press); },
        [&](int slot) {
            Hits& done = slots[static_cast<std::size_t>(slot)];
            hits.insert(hits.end(), done.begin(), done.end());
            done.clear();
        });
    return hits;
}

// Cut into any number of parts, both ways of searching give FindStarts' own
// starts, in its order, and so do the threads: over windows of one second, of
// seconds that no number of parts divides, at the ends of the clock, across
// 2^31 and 2^32 seconds, with later presses, and for a pick the window does
// not show.
TEST(Find, PartsGiveFindStartsOwn)
{
    const std::int64_t twoTo31 = std::int64_t{1} << 31;
    const struct {
        const char* name;
        std::int64_t from;
        std::int64_t to;
        int presses;
        bool shown;  // whether the pick looked for is that of the window's first second
    } cases[] = {
        {"one second", 1000000000, 1000000000, 1, true},
        {"10007 seconds, four picks", 1000000000, 1000010006, 4, true},
        {"the clock's first seconds", 0, 20010, 2, true},
        {"the clock's last seconds", kLastSecond - 20010, kLastSecond, 2, true},
        {"across 2^31 seconds", twoTo31 - 9001, twoTo31 + 9001, 3, true},
        {"across 2^32 seconds", kCycle - 9001, kCycle + 9001, 3, true},
        {"no start of the pick", 1000000001, 1000000100, 1, false},
    };
    const NumberSet never = PickAt(1000000000, 0);
    for (const auto& c : cases) {
        const NumberSet wanted = c.shown ? PickAt(c.from, 0) : never;
        const Hits expected = FastSearch(wanted, c.from, c.to, c.presses);
        EXPECT_EQ(expected.empty(), !c.shown) << c.name;
        for (const int parts : {1, 3, 7}) {
            for (const bool otherWay : {false, true}) {
                EXPECT_EQ(InParts(wanted, c.from, c.to, c.presses, parts, parts + 2, otherWay), expected)
                    << c.name << ", " << parts << " parts, " << (otherWay ? "the other way" : "the plan's way");
            }
        }
        for (const int threads : {1, 2, 5})
            EXPECT_EQ(OnThreads(wanted, c.from, c.to, c.presses, threads), expected) << c.name << ", " << threads << " threads";
    }
}

// Over the whole clock and more, where FindStarts works back and the plan cuts
// many spans: the same starts on threads, and the states of many parts are
// those of one.
TEST(Find, PartsOverWholeCycles)
{
    const NumberSet wanted = PickAt(1000000000, 0);
    std::vector<std::uint32_t> joined;
    for (int part = 0; part < 13; ++part) {
        const std::vector<std::uint32_t> some = StatesPart(wanted, part, 13);
        joined.insert(joined.end(), some.begin(), some.end());
    }
    EXPECT_EQ(joined, StatesPart(wanted, 0, 1));
    for (const auto& window : {std::pair<std::int64_t, std::int64_t>{0, kCycle - 1},
                               std::pair<std::int64_t, std::int64_t>{kLastSecond - 2 * kCycle, kLastSecond}}) {
        for (const int presses : {1, 3}) {
            const Hits expected = FastSearch(wanted, window.first, window.second, presses);
            ASSERT_FALSE(expected.empty());
            for (const int threads : {1, 4})
                EXPECT_EQ(OnThreads(wanted, window.first, window.second, presses, threads), expected)
                    << window.first << " to " << window.second << ", " << presses << " presses, " << threads << " threads";
        }
    }
}

// The vectorised test of the states' later outputs against a plain one, for
// runs at random and of every size, empty too, over every low half.
TEST(Find, LaterOutputsFilterIsThePlainTest)
{
    std::vector<std::uint16_t> lows(65536);
    for (std::uint32_t low = 0; low < lows.size(); ++low)
        lows[low] = static_cast<std::uint16_t>(low * 40503u);
    std::uint32_t random = 12345;
    const auto next = [&random](std::uint32_t below) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % below;
    };
    std::vector<std::uint8_t> fits(lows.size());
    for (int trial = 0; trial < 40; ++trial) {
        LaterOutputs later = {};
        for (int j = 0; j < 3; ++j) {
            later.third[j] = {next(32768), trial == j ? 0 : next(4000)};
            for (OutputRun& run : later.fourth[j])
                run = {next(32768), next(trial % 2 == 0 ? 2000 : 32768)};
        }
        const std::uint32_t high = next(32768) | (trial % 2 == 0 ? 0u : 0x8000u);
        FitLaterOutputs(high, lows.data(), static_cast<std::uint32_t>(lows.size()), later, fits.data());
        int kept = 0;
        for (std::size_t i = 0; i < lows.size(); ++i) {
            std::uint32_t state = high << 16 | lows[i];
            state = state * kRandomMultiplier + 1u;
            state = state * kRandomMultiplier + 1u;
            const std::uint32_t third = OutputOfState(state);
            const std::uint32_t fourth = OutputOfState(state * kRandomMultiplier + 1u);
            const auto in = [](std::uint32_t output, OutputRun run) {
                return output >= run.low && output < run.low + run.size;
            };
            bool fit = false;
            for (int j = 0; j < 3; ++j)
                fit = fit || (in(third, later.third[j]) && (in(fourth, later.fourth[j][0]) || in(fourth, later.fourth[j][1])));
            ASSERT_EQ(fits[i], fit ? 1 : 0) << "trial " << trial << ", state " << (high << 16 | lows[i]);
            kept += fit;
        }
        EXPECT_GT(kept, 0) << "trial " << trial;
    }
}

}  // namespace
