// The --odds reports: a line in plain words first, then the exact figures.
#include "odds_report.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "draw.h"
#include "odds.h"

namespace {

// printf onto the end of out. C's variadic form, so that the compiler checks each
// format against its values as it does printf's.
__attribute__((format(printf, 2, 3))) void Append(std::string& out, const char* format, ...)  // NOLINT(cert-dcl50-cpp)
{
    va_list values;
    va_start(values, format);
    // The first vsnprintf uses up values, so a second pass needs its own copy, taken before that
    // call.
    va_list again;
    va_copy(again, values);
    char line[256];
    // vsnprintf returns the length the full text needs, without the closing null, even when it had
    // to cut the text short.
    const int length = std::vsnprintf(line, sizeof line, format, values);
    va_end(values);
    // Strictly less, because the null takes a byte too: 255 characters fit the buffer, 256 do not.
    if (length < static_cast<int>(sizeof line)) {
        out.append(line, static_cast<std::size_t>(length));
    } else {
        const std::size_t at = out.size();
        // One byte more than the text, since vsnprintf also writes the null, and the resize after
        // it drops that byte again. For 300 characters the string grows by 301 and ends up 300
        // longer.
        out.resize(at + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&out[at], static_cast<std::size_t>(length) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(length));
    }
    va_end(again);
}

// Turns an index of the figures back into its five numbers. It writes no line end, so that it can
// stand inside a sentence.
void PrintPick(std::string& out, int index)
{
    PickedNumbers picked;
    PickFromIndex(index, picked);
    Append(out, "%d %d %d %d %d", picked[0], picked[1], picked[2], picked[3], picked[4]);
}

void PrintPicks(std::string& out, const std::vector<int>& indices)
{
    // The separator goes before each pick but the first. All tied picks are listed, however many
    // there are.
    for (std::size_t i = 0; i < indices.size(); ++i) {
        Append(out, "%s", i > 0 ? ", " : "");
        PrintPick(out, indices[i]);
    }
    out += '\n';
}

void PrintNumbers(std::string& out, const OddsSummary& summary)
{
    Append(out, "each number's chance of being in the pick, against 5/31:\n");
    Append(out, "  most often %d (%+.4Lf %%), least often %d (%+.4Lf %%)\n", summary.mostNumber,
                NumberExcess(summary, summary.mostNumber), summary.leastNumber,
                NumberExcess(summary, summary.leastNumber));
    // Eight numbers to a row: 1, 9, 17 and 25 open one, 8, 16 and 24 close one. 31 closes the last
    // row, which holds seven, and needs its own test because it is no multiple of 8.
    for (int v = 1; v <= kNumberMax; ++v)
        Append(out, "%s%2d %+.4Lf %%%s", v % 8 == 1 ? "  " : "   ", v, NumberExcess(summary, v),
                    v % 8 == 0 || v == kNumberMax ? "\n" : "");
}

// Prints the shared part of both reports; false if the figures do not add up
// to the total they must, which would be a fault of this program.
bool PrintExtremes(std::string& out, const OddsSummary& summary, Wide total, const char* figureName)
{
    // A ratio of 1 would be a fair share, so 0.9700000 means the pick comes up 3 % less often than
    // that.
    Append(out, "least likely: %s %llu, ratio %.7Lf to uniform, for ", figureName,
                static_cast<unsigned long long>(summary.least), RatioToUniform(summary.least, total));
    PrintPicks(out, summary.leastPicks);
    Append(out, "most likely:  %s %llu, ratio %.7Lf to uniform, for ", figureName,
                static_cast<unsigned long long>(summary.most), RatioToUniform(summary.most, total));
    PrintPicks(out, summary.mostPicks);
    // The comparison is made in Wide because the independent total, 32768^5 or 2^75, is beyond 64
    // bits.
    return summary.total == total;
}

void PrintCsv(std::string& out, const std::vector<std::uint64_t>& figures, Wide total, const char* figureName)
{
    Append(out, "n1,n2,n3,n4,n5,%s,ratio\n", figureName);
    // Begins at the first pick and lets NextPick step through the rest. The test comes after the
    // body so that this first pick gets its line too.
    PickedNumbers picked = {1, 2, 3, 4, 5};
    do {
        // Looked up by the pick's own index, so each line is right even if NextPick's order and
        // the order of the figures differ. figures must hold an entry for each pick.
        const std::uint64_t figure = figures[static_cast<std::size_t>(PickIndex(picked))];
        Append(out, "%d,%d,%d,%d,%d,%llu,%.9Lf\n", picked[0], picked[1], picked[2], picked[3], picked[4],
                    static_cast<unsigned long long>(figure), RatioToUniform(figure, total));
    } while (NextPick(picked));
}

// The line for players: which pick comes up most and which least, how far
// from a fair choice, and that this is not a chance of winning.
void PrintPlainWords(std::string& out, const OddsSummary& summary, Wide total, const char* model)
{
    Append(out, "In plain words: %s, pick ", model);
    // The first of the tied picks stands for them all, and the rest are just counted. Both lists
    // must hold at least one pick.
    PrintPick(out, summary.mostPicks[0]);
    if (summary.mostPicks.size() > 1)
        Append(out, " (and %zu more)", summary.mostPicks.size() - 1);
    // Both percentages are printed as positive amounts, since the words carry the direction: a
    // ratio of 1.05 reads 5.00 % more, and 0.97 below reads 3.00 % less.
    Append(out, " comes up most, %.2Lf %% more often than a fair choice would show it, and ",
                100 * (RatioToUniform(summary.most, total) - 1));
    PrintPick(out, summary.leastPicks[0]);
    if (summary.leastPicks.size() > 1)
        Append(out, " (and %zu more)", summary.leastPicks.size() - 1);
    Append(out, " least, %.2Lf %% less often; that changes which numbers you see, not your chance of winning: "
                "in a fair draw every pick wins with the same chance, 1 in 169,911.\n",
                100 * (1 - RatioToUniform(summary.least, total)));
}

}  // namespace

OddsReport IndependentOddsReport(bool csv)
{
    OddsReport report;
    std::string& out = report.text;
    const std::vector<std::uint64_t> weights = IndependentWeights();
    // The lines per pick need no summary, so this returns before one is made, and addsUp stays
    // true.
    if (csv) {
        PrintCsv(out, weights, kIndependentTotal, "weight");
        return report;
    }
    const OddsSummary summary = Summarize(weights);
    PrintPlainWords(out, summary, kIndependentTotal, "with the five values a draw takes as independent and uniform");
    Append(out, "chance of each pick, the five values a draw takes being independent and uniform:\n"
                "exact, as weight / 32768^5; uniform would be 1/%d for each pick\n", kPickCount);
    report.addsUp = PrintExtremes(out, summary, kIndependentTotal, "weight");
    Append(out, "sum of all chances: ");
    // The total is turned into decimal digits by WideDecimal, as printf has no format for an
    // integer this wide.
    out += WideDecimal(summary.total);
    Append(out, " / 32768^5%s\n", summary.total == kIndependentTotal ? " = 1 exactly" : ", not 1");
    PrintNumbers(out, summary);
    Append(out, "outputs of 32768 that RandomBelow(n) turns into each k:\n");
    // One line for each of the five stages, n going from 31 down to 27. None of these divides
    // 32768, so the outputs cannot be shared out evenly.
    for (std::int32_t n = kNumberMax; n > kNumberMax - kNumberCount; --n) {
        // The k values listed by name share one bucket size, and the remaining ones are covered
        // together by otherSize.
        const BucketSplit split = SplitBuckets(n);
        Append(out, "  n=%d: %d for k =", n, split.size);
        for (const std::int32_t k : split.ks)
            Append(out, " %d", k);
        Append(out, "; %d for the other %d\n", split.otherSize, split.others);
    }
    return report;
}

// The counts are handed in, not computed here, because counting takes seconds and the caller may
// want to show progress meanwhile.
OddsReport GeneratorOddsReport(const std::vector<std::uint64_t>& counts, bool csv)
{
    OddsReport report;
    std::string& out = report.text;
    if (csv) {
        PrintCsv(out, counts, kGeneratorTotal, "states");
        return report;
    }
    const OddsSummary summary = Summarize(counts);
    PrintPlainWords(out, summary, kGeneratorTotal, "over all the states the generator can hold");
    // The cast comes before the division, which would otherwise drop the fraction: 4294967296 /
    // 169911 is 25277.75. As that is no whole number, no pick can have a ratio of exactly 1.
    Append(out, "chance of each pick over all 2^32 states the generator can hold when a draw starts:\n"
                "exact, as states / 2^32; uniform would be 2^32/%d = %.2Lf states for each pick\n", kPickCount,
                static_cast<long double>(kGeneratorTotal) / kPickCount);
    report.addsUp = PrintExtremes(out, summary, kGeneratorTotal, "states");
    Append(out, "states in all: ");
    out += WideDecimal(summary.total);
    Append(out, "%s\n", summary.total == kGeneratorTotal ? " = 2^32" : ", not 2^32");
    PrintNumbers(out, summary);
    // Doubling all counts doubles chi-square: a pick seen 10 times where 8 are expected adds 4 / 8
    // = 0.5, one seen 20 times where 16 are expected adds 16 / 16 = 1. Hence the second figure,
    // for the distinct states, which is the one to hold against the degrees of freedom.
    const UniformityFit fit = FitToUniform(counts);
    Append(out, "chi-square against uniform: %.1Lf, %d degrees of freedom\n", fit.chiSquare, fit.freedom);
    Append(out, "  (states s and s+2^31 always give the same pick, which doubles it; for the 2^31 distinct\n"
                "  ones it is %.1Lf, where independent uniform draws would give %d give or take %.0f)\n",
                fit.distinct, fit.freedom, fit.spread);
    return report;
}
