// The --odds reports: a line in plain words first, then the exact figures.
#include "odds_report.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "draw.h"
#include "odds.h"
#include "share_out.h"

namespace {

// Signed, because the chi-square sum subtracts the total from products that may be smaller.
// __extension__ keeps GCC and Clang from warning about the non-standard type in pedantic builds.
__extension__ typedef __int128 SignedWide;

// printf has no conversion for 128-bit integers, so the digits are split off lowest first and
// printed backwards. The do loop runs once even for 0, which prints as a single 0, and 40 places
// are enough for the 39 digits of the largest 128-bit value.
void PrintWide(Wide value)
{
    char digits[40];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    while (n > 0)
        std::putchar(digits[--n]);
}

void PrintPick(int index)
{
    PickedNumbers picked;
    PickFromIndex(index, picked);
    std::printf("%d %d %d %d %d", picked[0], picked[1], picked[2], picked[3], picked[4]);
}

void PrintPicks(const std::vector<int>& indices)
{
    for (std::size_t i = 0; i < indices.size(); ++i) {
        std::printf("%s", i > 0 ? ", " : "");
        PrintPick(indices[i]);
    }
    std::putchar('\n');
}

void PrintNumbers(const OddsSummary& summary)
{
    // Strict comparisons below keep the smallest number when totals tie.
    int most = 1;
    int least = 1;
    for (int v = 2; v <= kNumberMax; ++v) {
        if (summary.numberTotals[v] > summary.numberTotals[most])
            most = v;
        if (summary.numberTotals[v] < summary.numberTotals[least])
            least = v;
    }
    std::printf("each number's chance of being in the pick, against 5/31:\n");
    std::printf("  most often %d (%+.4Lf %%), least often %d (%+.4Lf %%)\n", most, NumberExcess(summary, most),
                least, NumberExcess(summary, least));
    // Rows of eight: 1, 9, 17 and 25 open a row; 8, 16, 24 and the last number, 31, end one.
    for (int v = 1; v <= kNumberMax; ++v)
        std::printf("%s%2d %+.4Lf %%%s", v % 8 == 1 ? "  " : "   ", v, NumberExcess(summary, v),
                    v % 8 == 0 || v == kNumberMax ? "\n" : "");
}

// Prints the shared part of both reports; false if the figures do not add up
// to the total they must, which would be a fault of this program.
bool PrintExtremes(const OddsSummary& summary, Wide total, const char* figureName)
{
    std::printf("least likely: %s %llu, ratio %.7Lf to uniform, for ", figureName,
                static_cast<unsigned long long>(summary.least), RatioToUniform(summary.least, total));
    PrintPicks(summary.leastPicks);
    std::printf("most likely:  %s %llu, ratio %.7Lf to uniform, for ", figureName,
                static_cast<unsigned long long>(summary.most), RatioToUniform(summary.most, total));
    PrintPicks(summary.mostPicks);
    return summary.total == total;
}

void PrintCsv(const std::vector<std::uint64_t>& figures, Wide total, const char* figureName)
{
    std::printf("n1,n2,n3,n4,n5,%s,ratio\n", figureName);
    // The body runs before NextPick moves on, so this first pick gets its row too. Each figure is
    // looked up through PickIndex, so figures needs an entry for every index that gives, and the
    // rows need not follow the vector's order.
    PickedNumbers picked = {1, 2, 3, 4, 5};
    do {
        const std::uint64_t figure = figures[static_cast<std::size_t>(PickIndex(picked))];
        std::printf("%d,%d,%d,%d,%d,%llu,%.9Lf\n", picked[0], picked[1], picked[2], picked[3], picked[4],
                    static_cast<unsigned long long>(figure), RatioToUniform(figure, total));
    } while (NextPick(picked));
}

// The line for players: which pick comes up most and which least, how far
// from a fair choice, and that this is not a chance of winning.
void PrintPlainWords(const OddsSummary& summary, Wide total, const char* model)
{
    std::printf("In plain words: %s, pick ", model);
    // Both lists must hold at least one pick. Ties are only counted here; PrintExtremes prints
    // them in full.
    PrintPick(summary.mostPicks[0]);
    if (summary.mostPicks.size() > 1)
        std::printf(" (and %zu more)", summary.mostPicks.size() - 1);
    // A ratio of 1.03 prints as 3.00 % more often; further down, 0.98 prints as 2.00 % less often.
    std::printf(" comes up most, %.2Lf %% more often than a fair choice would show it, and ",
                100 * (RatioToUniform(summary.most, total) - 1));
    PrintPick(summary.leastPicks[0]);
    if (summary.leastPicks.size() > 1)
        std::printf(" (and %zu more)", summary.leastPicks.size() - 1);
    std::printf(" least, %.2Lf %% less often; that changes which numbers you see, not your chance of winning: "
                "in a fair draw every pick wins with the same chance, 1 in 169,911.\n",
                100 * (1 - RatioToUniform(summary.least, total)));
}

}  // namespace

bool PrintIndependentOdds(bool csv)
{
    const std::vector<std::uint64_t> weights = IndependentWeights();
    if (csv) {
        PrintCsv(weights, kIndependentTotal, "weight");
        return true;
    }
    const OddsSummary summary = Summarize(weights);
    PrintPlainWords(summary, kIndependentTotal, "with the five values a draw takes as independent and uniform");
    std::printf("chance of each pick, the five values a draw takes being independent and uniform:\n"
                "exact, as weight / 32768^5; uniform would be 1/%d for each pick\n", kPickCount);
    // Kept for the return value, so the rest of the report is still printed when the sum is off.
    const bool addsUp = PrintExtremes(summary, kIndependentTotal, "weight");
    std::printf("sum of all chances: ");
    PrintWide(summary.total);
    std::printf(" / 32768^5%s\n", summary.total == kIndependentTotal ? " = 1 exactly" : ", not 1");
    PrintNumbers(summary);
    std::printf("outputs of 32768 that RandomBelow(n) turns into each k:\n");
    for (std::int32_t n = kNumberMax; n > kNumberMax - kNumberCount; --n) {
        // Two sizes, 32768/n rounded up and down; list the ks of the rarer one.
        const std::int32_t more = (32768 + n - 1) / n;
        // For n = 29, 32768 = 29 * 1129 + 27, so 27 of the ks get 1130 outputs and 2 get 1129; the
        // line then lists those 2.
        int withMore = 0;
        for (std::int32_t k = 0; k < n; ++k)
            withMore += BucketSize(n, k) == more;
        const std::int32_t listed = 2 * withMore <= n ? more : more - 1;
        std::printf("  n=%d: %d for k =", n, listed);
        for (std::int32_t k = 0; k < n; ++k) {
            if (BucketSize(n, k) == listed)
                std::printf(" %d", k);
        }
        // The two sizes add up to 2 * more - 1, so taking away the listed one leaves the other:
        // for n = 29, 2 * 1130 - 1 - 1129 = 1130, for 27 ks.
        std::printf("; %d for the other %d\n", 2 * more - 1 - listed, listed == more ? n - withMore : withMore);
    }
    return addsUp;
}

bool PrintGeneratorOdds(bool csv, bool progress)
{
    std::function<void(int, int)> report;
    if (progress) {
        // Written over in place, and cleared at the end.
        report = [](int done, int parts) {
            // fprintf returns the number of characters written, the carriage return included, so
            // width is one more than the visible text and that many blanks cover it. %3d keeps the
            // length the same from 0 to 100.
            const int width = std::fprintf(stderr, "\rcounting all 2^32 generator states: %3d %%", 100 * done / parts);
            if (done == parts)
                std::fprintf(stderr, "\r%*s\r", width, "");
        };
    }
    return PrintGeneratorReport(GeneratorCounts(PartsAtOnce(), report), csv);
}

bool PrintGeneratorReport(const std::vector<std::uint64_t>& counts, bool csv)
{
    if (csv) {
        PrintCsv(counts, kGeneratorTotal, "states");
        return true;
    }
    const OddsSummary summary = Summarize(counts);
    PrintPlainWords(summary, kGeneratorTotal, "over all the states the generator can hold");
    std::printf("chance of each pick over all 2^32 states the generator can hold when a draw starts:\n"
                "exact, as states / 2^32; uniform would be 2^32/%d = %.2Lf states for each pick\n", kPickCount,
                static_cast<long double>(kGeneratorTotal) / kPickCount);
    const bool addsUp = PrintExtremes(summary, kGeneratorTotal, "states");
    std::printf("states in all: ");
    PrintWide(summary.total);
    std::printf("%s\n", summary.total == kGeneratorTotal ? " = 2^32" : ", not 2^32");
    PrintNumbers(summary);
    // Sum of (count - E)^2 / E with E = 2^32/169911, over one common denominator.
    Wide squares = 0;
    for (std::uint64_t count : counts) {
        // Scaling by kPickCount avoids the fraction in E: a count of 25278 gives 25278 * 169911 -
        // 2^32 = 42962. With counts up to 2^32 the difference stays below 2^50 and its square
        // below 2^100, so the sum over all picks fits 128 bits.
        const SignedWide difference = static_cast<SignedWide>(count) * kPickCount - static_cast<SignedWide>(kGeneratorTotal);
        squares += static_cast<Wide>(difference * difference);
    }
    // With E = 2^32/169911, each term equals difference^2 / (2^32 * 169911), so one division at
    // the end serves them all and rounding enters only here.
    const long double chiSquare =
        static_cast<long double>(squares) / (static_cast<long double>(kGeneratorTotal) * kPickCount);
    std::printf("chi-square against uniform: %.1Lf, %d degrees of freedom\n", chiSquare, kPickCount - 1);
    // Counts come in equal pairs, which doubles the statistic; halved, it can
    // be held against 2^31 independent uniform draws: df, give or take sqrt(2 df).
    std::printf("  (states s and s+2^31 always give the same pick, which doubles it; for the 2^31 distinct\n"
                "  ones it is %.1Lf, where independent uniform draws would give %d give or take %.0f)\n",
                chiSquare / 2, kPickCount - 1, std::sqrt(2.0 * (kPickCount - 1)));
    return addsUp;
}
