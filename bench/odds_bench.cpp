// odds-bench: times the two odds computations of tessavro-picks against the
// plain way of getting the same figures, and checks that both agree.
//   odds-bench           everything; the plain generator count takes minutes
//   odds-bench --quick   without the plain generator count
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "draw.h"
#include "odds.h"
#include "random.h"
#include "share_out.h"
#include "timing.h"

namespace {

// Every rank sequence through the draw's own stage code, weighted by the
// product of its ranks' bucket sizes.
std::vector<std::uint64_t> EnumeratedWeights()
{
    // Row s belongs to stage s, which chooses among kNumberMax - s values, so the tail of each
    // later row stays zero and is not read.
    std::uint64_t buckets[kNumberCount][kNumberMax] = {};
    for (int s = 0; s < kNumberCount; ++s) {
        for (std::int32_t k = 0; k < kNumberMax - s; ++k)
            buckets[s][k] = static_cast<std::uint64_t>(BucketSize(kNumberMax - s, k));
    }
    // Numbers drawn in a different order land on the same pick: 20389320 sequences over 169911
    // picks make 120 each. Their weights are summed, about 2^75 / 169911 or 2.2e17 per pick, which
    // still fits 64 bits.
    std::vector<std::uint64_t> weights(kPickCount, 0);
    ForEachRankSequence([&](const std::int32_t* rank, const PickedNumbers& picked) {
        std::uint64_t weight = 1;
        for (int s = 0; s < kNumberCount; ++s)
            weight *= buckets[s][rank[s]];
        weights[static_cast<std::size_t>(PickIndex(picked))] += weight;
    });
    return weights;
}

// DrawNumbers from every one of the 2^32 start states. The generator's state
// is one global, so the work is split over processes rather than threads.
std::vector<std::uint64_t> DrawnCounts(int processes)
{
    // Each process gets its own block of kPickCount counters, so no two of them write the same
    // counter and no locking is needed.
    const std::size_t bytes = sizeof(std::uint64_t) * kPickCount * static_cast<std::size_t>(processes);
    // The mapping has to be shared: with a private one each child would count into its own copy
    // and the parent would read zeros. Anonymous memory starts zeroed, so the counters need no
    // clearing.
    void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("odds-bench: mmap");
        std::exit(1);
    }
    auto* counts = static_cast<std::uint64_t*>(shared);
    // The division rounds down and the last process takes what is left over. With 3 processes a
    // share is 1431655765, and the last one counts 1431655766 states.
    const std::uint64_t share = (std::uint64_t{1} << 32) / static_cast<std::uint64_t>(processes);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t child = fork();
        if (child == 0) {
            std::uint64_t* mine = counts + static_cast<std::size_t>(p) * kPickCount;
            const std::uint64_t first = share * static_cast<std::uint64_t>(p);
            const std::uint64_t end = p + 1 == processes ? std::uint64_t{1} << 32 : first + share;
            PickedNumbers picked;
            // The counter is 64 bits wide because the last end is 2^32, which a 32-bit counter
            // would wrap past without reaching.
            for (std::uint64_t s = first; s < end; ++s) {
                // The state is set anew for each draw, so what the previous draw left behind does
                // not matter.
                RandomState = static_cast<std::uint32_t>(s);
                DrawNumbers(picked);
                ++mine[PickIndex(picked)];
            }
            // Leaves without flushing stdio: the child inherited whatever the parent had buffered
            // for stdout, and a normal exit could print it a second time.
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // A child that was killed or failed leaves its block half counted, so the run ends here
        // rather than compare wrong totals.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "odds-bench: a counting process failed\n");
            std::exit(1);
        }
    }
    std::vector<std::uint64_t> total(kPickCount, 0);
    for (int p = 0; p < processes; ++p) {
        for (int i = 0; i < kPickCount; ++i)
            total[static_cast<std::size_t>(i)] += counts[static_cast<std::size_t>(p) * kPickCount + static_cast<std::size_t>(i)];
    }
    munmap(shared, bytes);
    return total;
}

// Prints one line of the table. A baseline of 0 leaves out the speed-up, and same is then ignored;
// otherwise seconds is the fast time and baseline the plain one, so 2 s against 60 s shows as
// 30.0x.
void Row(const char* what, const char* how, double seconds, double baseline, bool same)
{
    std::printf("%-44s %-13s", what, how);
    if (seconds < 1)
        std::printf(" %9.1f ms", seconds * 1e3);
    else
        std::printf(" %9.2f s ", seconds);
    if (baseline > 0)
        std::printf(" %9.1fx   %s", baseline / seconds, same ? "same figures" : "FIGURES DIFFER");
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    // The same number splits both generator counts: the parts of the fast one and the processes of
    // the plain one.
    const int cores = PartsAtOnce();
    std::printf("%d cores\n", cores);
    std::printf("%-44s %-13s %12s %10s\n", "computation", "runs", "time", "speed-up");

    // Declared outside the timed work so that the last run's figures remain for the comparison
    // below. Each run replaces them whole.
    std::vector<std::uint64_t> weights;
    const double independent = Median(21, [&] {
        weights = IndependentWeights();
        Summarize(weights);
    });
    std::vector<std::uint64_t> enumerated;
    const double enumeration = Median(3, [&] {
        enumerated = EnumeratedWeights();
        Summarize(enumerated);
    });
    Row("independent values: sets, stage by stage", "median of 21", independent, 0, true);
    Row("  plain: all 20389320 rank sequences", "median of 3", enumeration, 0, true);
    // The vectors are compared pick by pick, so two errors that cancel out in the total would
    // still show as a difference.
    Row("  speed-up over plain", "", independent, enumeration, weights == enumerated);

    Clock::time_point start = Clock::now();
    const std::vector<std::uint64_t> counts = GeneratorCounts(cores);
    Summarize(counts);
    const double generator = Seconds(start);
    Row("generator: all 2^32 start states, tallied", "one run", generator, 0, true);
    if (!quick) {
        // The clock is restarted here, after the fast count's rows are printed, so that the plain
        // time covers just its own counting and summary.
        start = Clock::now();
        const std::vector<std::uint64_t> drawn = DrawnCounts(cores);
        Summarize(drawn);
        const double plain = Seconds(start);
        Row("  plain: DrawNumbers from every state", "one run", plain, 0, true);
        Row("  speed-up over plain", "", generator, plain, counts == drawn);
    }
    return 0;
}
