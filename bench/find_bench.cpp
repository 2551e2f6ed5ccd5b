// find-bench: times the search behind tessavro-picks --find over a year of start
// seconds against the plain way, seeding and calling DrawNumbers for every
// second, and checks that both find the same starts; then over the whole clock
// the seed can show, 1970-01-01 to 2106-02-07T06:28:15Z, on one thread and on
// FindStartsInParts' threads; and what writing a line of --find costs, with TZ
// set and unset.
//   find-bench           all; the plain search takes some seconds
//   find-bench --quick   without the plain search
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "draw.h"
#include "find.h"
#include "found_line.h"
#include "random.h"
#include "search.h"
#include "share_out.h"
#include "timing.h"

namespace {

void Row(const char* what, const char* how, double seconds, const char* after)
{
    std::printf("%-44s %-13s", what, how);
    if (seconds < 1)
        std::printf(" %9.1f ms", seconds * 1e3);
    else
        std::printf(" %9.2f s ", seconds);
    std::printf("  %s\n", after);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const NumberSet wanted = NumberSet{1} << 3 | NumberSet{1} << 8 | NumberSet{1} << 9 | NumberSet{1} << 11 |
                             NumberSet{1} << 19;
    const std::int64_t from = 1767225600;  // 2026-01-01T00:00:00Z
    const std::int64_t to = from + std::int64_t{365} * 86400 - 1;
    std::printf("%-44s %-13s %12s\n", "search, 2026-01-01 to 2026-12-31", "runs", "time");
    for (int presses : {1, 10}) {
        Hits hits;
        const double fast = Median(5, [&] { hits = FastSearch(wanted, from, to, presses); });
        char what[64];
        char found[64];
        std::snprintf(what, sizeof what, "--find, a year, %s", presses == 1 ? "the first pick" : "the first 10 picks");
        std::snprintf(found, sizeof found, "%zu found", hits.size());
        Row(what, "median of 5", fast, found);
        if (quick || presses != 1)
            continue;
        const Clock::time_point start = Clock::now();
        const bool same = PlainSearch(wanted, from, to, presses) == hits;
        const double plain = Seconds(start);
        char against[64];
        std::snprintf(against, sizeof against, "%.1fx slower, %s", plain / fast, same ? "same starts" : "STARTS DIFFER");
        Row("  plain: seed and DrawNumbers per second", "one run", plain, against);
    }

    // Every second the seed can tell apart, counting the starts found as they come.
    std::printf("%-44s %-13s %12s\n", "search, 1970-01-01 to 2106-02-07T06:28:15Z", "runs", "time");
    long long hits = 0;
    const double whole = Median(3, [&] {
        hits = 0;
        FindStarts(wanted, 0, (std::int64_t{1} << 32) - 1, 1, [&](std::int64_t, int) { ++hits; });
    });
    char found[64];
    std::snprintf(found, sizeof found, "%lld found", hits);
    Row("--find, the whole clock, the first pick", "median of 3", whole, found);

    // The same in parts, with the first 10 picks, on one thread and on all this
    // process may use (as taskset allows).
    const int cores = PartsAtOnce();
    for (int threads = 1; threads <= cores; threads = threads == 1 ? cores : cores + 1) {
        std::atomic<long long> parts{0};
        const double inParts = Median(5, [&] {
            parts = 0;
            FindStartsInParts(
                wanted, 0, (std::int64_t{1} << 32) - 1, 10, threads,
                [&](int, std::int64_t, int) { parts.fetch_add(1, std::memory_order_relaxed); }, [](int) {});
        });
        char what[64];
        std::snprintf(what, sizeof what, "  in parts, the first 10 picks, %d thread%s", threads, threads > 1 ? "s" : "");
        std::snprintf(found, sizeof found, "%lld found", parts.load());
        Row(what, "median of 5", inParts, found);
    }

    // A line of --find, for each start over the whole clock in its first 100
    // picks, in local time with the zone's rules and without TZ.
    Hits starts;
    FindStarts(wanted, 0, (std::int64_t{1} << 32) - 1, quick ? 10 : 100,
               [&](std::int64_t second, int press) { starts.emplace_back(second, press); });
    std::printf("%-44s %-13s %12s\n", "a line of --find, one thread", "runs", "per line");
    for (const char* zone : {"Asia/Tokyo", "America/New_York", static_cast<const char*>(nullptr)}) {
        if (zone != nullptr)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
        std::size_t bytes = 0;
        char line[kLineRoom];
        const double all = Median(5, [&] {
            bytes = 0;
            for (const auto& start : starts)
                bytes += static_cast<std::size_t>(PutFoundLine(line, start.first, start.second, true));
        });
        char what[64];
        std::snprintf(what, sizeof what, "  %s", zone != nullptr ? zone : "TZ unset");
        std::snprintf(found, sizeof found, "%zu lines, %zu bytes", starts.size(), bytes);
        std::printf("%-44s %-13s %9.1f ns  %s\n", what, "median of 5", all / static_cast<double>(starts.size()) * 1e9,
                    found);
    }
    return 0;
}
