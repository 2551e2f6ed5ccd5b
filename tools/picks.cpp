// tessavro-picks: replays the picks the program shows for a given start, and
// works out the exact chance of every pick.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "draw.h"
#include "odds.h"
#include "random.h"

namespace {

// The limits are written out in this text as well as in the checks in main, so a change to one
// needs the same change in the other.
const char kUsage[] =
    "usage: tessavro-picks (--seed S | --time T) [--draws N]\n"
    "       tessavro-picks --odds [--generator] [--csv]\n"
    "Prints the picks the program shows for one start: the pick on opening,\n"
    "then one line per press of the button, N lines in all (default 1).\n"
    "  --seed S     the generator's seed, 0..4294967295, decimal or 0x hex\n"
    "  --time T     the clock at start: YYYY-MM-DDTHH:MM:SSZ (UTC) or seconds\n"
    "               since 1970; the seed is T modulo 2^32, as the program takes it\n"
    "  --draws N    how many picks, 1..1000000\n"
    "Or, with --odds, the exact chance of every pick, worked out, not sampled:\n"
    "  --odds       taking the five values a draw uses as independent and uniform\n"
    "  --generator  instead counting over all 2^32 states the generator can hold\n"
    "               when a draw starts (some seconds, on every core)\n"
    "  --csv        one line per pick, all 169911, instead of the summary\n";

// Returns the exit status for wrong arguments, 2, so that main can return the call itself; status
// 1 is left for failed output or a wrong sum. A null value leaves out the quoted part.
int Fail(const char* what, const char* value)
{
    if (value)
        std::fprintf(stderr, "tessavro-picks: %s: '%s' (try --help)\n", what, value);
    else
        std::fprintf(stderr, "tessavro-picks: %s (try --help)\n", what);
    return 2;
}

// Whole digits only, no sign, no spaces; false on overflow of 64 bits.
bool ParseUnsigned(const char* text, int base, std::uint64_t& value)
{
    // Without this check an empty argument, or a bare 0x passed on by ParseNumber, would read as
    // 0.
    if (*text == '\0')
        return false;
    value = 0;
    for (; *text; ++text) {
        int digit;
        if (*text >= '0' && *text <= '9')
            digit = *text - '0';
        else if (base == 16 && *text >= 'a' && *text <= 'f')
            digit = *text - 'a' + 10;
        else if (base == 16 && *text >= 'A' && *text <= 'F')
            digit = *text - 'A' + 10;
        else
            return false;
        // Tested before multiplying, since the product would wrap unnoticed. In decimal,
        // 1844674407370955161 may still take a 5, which makes 2^64 - 1, but with a 6 the bound
        // drops to 1844674407370955160 and the text is refused.
        if (value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
            return false;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return true;
}

// Only a 0x or 0X prefix selects hex. Other leading zeros stay decimal, so 010 is ten and not
// octal eight.
bool ParseNumber(const char* text, std::uint64_t& value)
{
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseUnsigned(text + 2, 16, value);
    return ParseUnsigned(text, 10, value);
}

// Reads exactly width digits and stops at the first other character, a terminating null included.
// Signs and spaces, which strtol would take, are refused.
bool ParseField(const char* text, int width, int& value)
{
    value = 0;
    for (int i = 0; i < width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    year -= month <= 2;
    // Division truncates toward zero, so this holds only for years from 0 up; ParseUtc lets in
    // none before 1970.
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
    // 61 for May.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 itself, era 4 gives 584388 and dayOfEra is 135080, together 719468, so the result
    // is 0.
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

// YYYY-MM-DDTHH:MM:SSZ, from 1970 on, to seconds since 1970 (UTC).
bool ParseUtc(const char* text, std::uint64_t& seconds)
{
    // The length is tested first, which makes the fixed positions below valid to read.
    if (std::strlen(text) != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return false;
    int year, month, day, hour, minute, second;
    if (!ParseField(text, 4, year) || !ParseField(text + 5, 2, month) || !ParseField(text + 8, 2, day) ||
        !ParseField(text + 11, 2, hour) || !ParseField(text + 14, 2, minute) ||
        !ParseField(text + 17, 2, second))
        return false;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be in range before it indexes kMonthDays below. A second of 60 is refused, so
    // leap seconds cannot be given.
    if (year < 1970 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The leap flag adds one day to February only: 2000-02-29 passes, 2100-02-29 does not.
    const int monthDays = kMonthDays[month - 1] + (month == 2 && leap);
    if (day < 1 || day > monthDays)
        return false;
    // 2001-09-09T01:46:40Z is day 11574, so 11574 * 86400 + 6400 = 1000000000.
    seconds = static_cast<std::uint64_t>(DaysFromCivil(year, month, day)) * 86400u +
              static_cast<std::uint64_t>(hour * 3600 + minute * 60 + second);
    return true;
}

__extension__ typedef __int128 SignedWide;

// Five outputs of 15 bits make 75 bits, more than a 64-bit integer holds, hence Wide.
const Wide kIndependentTotal = Wide{1} << 75;  // 32768^5
const Wide kGeneratorTotal = Wide{1} << 32;

void PrintWide(Wide value)
{
    // The digits come out lowest first, so they are stored and then printed from the end.
    char digits[40];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    while (n > 0)
        std::putchar(digits[--n]);
}

void PrintPicks(const std::vector<int>& indices)
{
    for (std::size_t i = 0; i < indices.size(); ++i) {
        PickedNumbers picked;
        PickFromIndex(indices[i], picked);
        std::printf("%s%d %d %d %d %d", i > 0 ? ", " : "", picked[0], picked[1], picked[2], picked[3], picked[4]);
    }
    std::putchar('\n');
}

// A pick's chance as a multiple of the uniform 1/169911.
long double Ratio(std::uint64_t figure, Wide total)
{
    // The figure becomes long double before the multiplication: an even share of 2^75 is about
    // 2.2e17, and that times 169911 would overflow 64 bits.
    return static_cast<long double>(figure) * kPickCount / static_cast<long double>(total);
}

// How much likelier than 5/31 number v is to be in the pick, in %:
// 31 * total_v / (5 * total) - 1, with the numerator worked out exactly.
long double NumberExcess(const OddsSummary& summary, int v)
{
    // Both products turn signed before the subtraction, since a number rarer than 5/31 gives a
    // negative result. A number with 6 parts of a total of 31 gives 186 - 155 = 31, and 31 / 155
    // is 20 %.
    const SignedWide numerator = static_cast<SignedWide>(summary.numberTotals[v] * 31u) -
                                 static_cast<SignedWide>(summary.total * 5u);
    return 100.0L * static_cast<long double>(numerator) / (5.0L * static_cast<long double>(summary.total));
}

void PrintNumbers(const OddsSummary& summary)
{
    // On a tie the smaller number is kept.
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
    for (int v = 1; v <= kNumberMax; ++v)
        std::printf("%s%2d %+.4Lf %%%s", v % 8 == 1 ? "  " : "   ", v, NumberExcess(summary, v),
                    v % 8 == 0 || v == kNumberMax ? "\n" : "");
}

// Prints the shared part of both reports; false if the figures do not add up
// to the total they must, which would be a fault of this program.
bool PrintExtremes(const OddsSummary& summary, Wide total, const char* figureName)
{
    std::printf("least likely: %s %llu, ratio %.7Lf to uniform, for ", figureName,
                static_cast<unsigned long long>(summary.least), Ratio(summary.least, total));
    PrintPicks(summary.leastPicks);
    std::printf("most likely:  %s %llu, ratio %.7Lf to uniform, for ", figureName,
                static_cast<unsigned long long>(summary.most), Ratio(summary.most, total));
    PrintPicks(summary.mostPicks);
    // Only compared here; the callers print the sum themselves and pass this result to Finish.
    return summary.total == total;
}

int PrintCsv(const std::vector<std::uint64_t>& figures, Wide total, const char* figureName)
{
    std::printf("n1,n2,n3,n4,n5,%s,ratio\n", figureName);
    PickedNumbers picked = {1, 2, 3, 4, 5};
    do {
        const std::uint64_t figure = figures[static_cast<std::size_t>(PickIndex(picked))];
        std::printf("%d,%d,%d,%d,%d,%llu,%.9Lf\n", picked[0], picked[1], picked[2], picked[3], picked[4],
                    static_cast<unsigned long long>(figure), Ratio(figure, total));
    } while (NextPick(picked));
    // Flushing here lets a write that fails only at the end, as on a full disk, still turn into
    // exit status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Turns the sum check into the exit status. The report is already printed by then, and the
// complaint goes to stderr, apart from it.
int Finish(bool addsUp)
{
    if (!addsUp) {
        std::fprintf(stderr, "tessavro-picks: the chances do not add up to 1\n");
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int PrintIndependentOdds(bool csv)
{
    const std::vector<std::uint64_t> weights = IndependentWeights();
    if (csv)
        return PrintCsv(weights, kIndependentTotal, "weight");
    const OddsSummary summary = Summarize(weights);
    std::printf("chance of each pick, the five values a draw takes being independent and uniform:\n"
                "exact, as weight / 32768^5; uniform would be 1/%d for each pick\n", kPickCount);
    const bool addsUp = PrintExtremes(summary, kIndependentTotal, "weight");
    std::printf("sum of all chances: ");
    PrintWide(summary.total);
    std::printf(" / 32768^5%s\n", summary.total == kIndependentTotal ? " = 1 exactly" : ", not 1");
    PrintNumbers(summary);
    std::printf("outputs of 32768 that RandomBelow(n) turns into each k:\n");
    for (std::int32_t n = kNumberMax; n > kNumberMax - kNumberCount; --n) {
        // Two sizes, 32768/n rounded up and down; list the ks of the rarer one.
        const std::int32_t more = (32768 + n - 1) / n;
        int withMore = 0;
        for (std::int32_t k = 0; k < n; ++k)
            withMore += BucketSize(n, k) == more;
        // For n = 30, 32768 = 30 * 1092 + 8, so the 8 ks with 1093 outputs are listed and the
        // other 22 have 1092.
        const std::int32_t listed = 2 * withMore <= n ? more : more - 1;
        std::printf("  n=%d: %d for k =", n, listed);
        for (std::int32_t k = 0; k < n; ++k) {
            if (BucketSize(n, k) == listed)
                std::printf(" %d", k);
        }
        std::printf("; %d for the other %d\n", 2 * more - 1 - listed, listed == more ? n - withMore : withMore);
    }
    return Finish(addsUp);
}

int PrintGeneratorOdds(bool csv)
{
    // hardware_concurrency may return 0 when the number of cores is unknown; one part is asked for
    // then.
    const unsigned cores = std::thread::hardware_concurrency();
    const std::vector<std::uint64_t> counts = GeneratorCounts(cores > 0 ? static_cast<int>(cores) : 1);
    if (csv)
        return PrintCsv(counts, kGeneratorTotal, "states");
    const OddsSummary summary = Summarize(counts);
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
        // Negative for a pick with fewer states than an even share, which is why it is signed;
        // squaring makes it fit Wide again.
        const SignedWide difference = static_cast<SignedWide>(count) * kPickCount - static_cast<SignedWide>(kGeneratorTotal);
        squares += static_cast<Wide>(difference * difference);
    }
    // Doubling every count and E turns (c - e)^2 / e into 4(c - e)^2 / 2e, twice as much, so
    // halving the statistic undoes the pairs. Pairs arise because bit 31 of the state never
    // reaches an output.
    const long double chiSquare =
        static_cast<long double>(squares) / (static_cast<long double>(kGeneratorTotal) * kPickCount);
    std::printf("chi-square against uniform: %.1Lf, %d degrees of freedom\n", chiSquare, kPickCount - 1);
    // Counts come in equal pairs, which doubles the statistic; halved, it can
    // be held against 2^31 independent uniform draws: df, give or take sqrt(2 df).
    std::printf("  (states s and s+2^31 always give the same pick, which doubles it; for the 2^31 distinct\n"
                "  ones it is %.1Lf, where independent uniform draws would give %d give or take %.0f)\n",
                chiSquare / 2, kPickCount - 1, std::sqrt(2.0 * (kPickCount - 1)));
    return Finish(addsUp);
}

}  // namespace

// Reads the options in any order, checks afterwards which of them go together, then prints either
// the odds or a replay. The exit status is 0 for success, 1 when the output or the sum fails, and
// 2 for wrong arguments.
int main(int argc, char** argv)
{
    bool haveSeed = false;
    bool haveDraws = false;
    bool odds = false;
    bool generator = false;
    bool csv = false;
    std::uint32_t seed = 0;
    std::uint64_t draws = 1;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Options without a value share one path through this pointer; null means the option is
        // unknown or takes a value.
        bool* flag = std::strcmp(option, "--odds") == 0        ? &odds
                     : std::strcmp(option, "--generator") == 0 ? &generator
                     : std::strcmp(option, "--csv") == 0       ? &csv
                                                               : nullptr;
        if (flag) {
            *flag = true;
            continue;
        }
        // Checked before the missing value, so a misspelt option at the end is reported as
        // unknown.
        if (std::strcmp(option, "--seed") != 0 && std::strcmp(option, "--time") != 0 &&
            std::strcmp(option, "--draws") != 0)
            return Fail("unknown option", option);
        if (i + 1 >= argc)
            return Fail("missing value for", option);
        // Moves i past the value, so the loop does not read it as an option.
        const char* value = argv[++i];
        std::uint64_t number;
        if (std::strcmp(option, "--draws") == 0) {
            if (!ParseUnsigned(value, 10, number) || number < 1 || number > 1000000)
                return Fail("--draws wants a count from 1 to 1000000", value);
            draws = number;
            haveDraws = true;
            continue;
        }
        // One flag stands for both options, so a second --seed or --time is refused as well, while
        // a repeated --draws replaces the earlier count.
        if (haveSeed)
            return Fail("give one --seed or --time, not both", nullptr);
        if (std::strcmp(option, "--seed") == 0) {
            if (!ParseNumber(value, number) || number > UINT32_MAX)
                return Fail("--seed wants a number from 0 to 4294967295 (or 0x0 to 0xFFFFFFFF)", value);
        } else if (!ParseUtc(value, number) && !ParseUnsigned(value, 10, number)) {
            return Fail("--time wants YYYY-MM-DDTHH:MM:SSZ from 1970 on, or whole seconds since 1970", value);
        }
        // Only --time can exceed 32 bits here, and it wraps: 4294967296 seconds gives seed 0, just
        // as 0 does.
        seed = static_cast<std::uint32_t>(number);
        haveSeed = true;
    }
    if (!odds && (generator || csv))
        return Fail("--generator and --csv go with --odds", nullptr);
    // draws has a default of 1, so haveDraws is what tells whether --draws was given.
    if (odds && (haveSeed || haveDraws))
        return Fail("--odds takes no --seed, --time or --draws", nullptr);
    if (odds)
        return generator ? PrintGeneratorOdds(csv) : PrintIndependentOdds(csv);
    if (!haveSeed)
        return Fail("give --seed S or --time T", nullptr);

    // Seeded once, before the loop: each pick continues from the state the last one left, and
    // seeding again inside would repeat the opening pick.
    SeedRandom(seed);
    PickedNumbers picked;
    for (std::uint64_t n = 0; n < draws; ++n) {
        DrawNumbers(picked);
        std::printf("%d %d %d %d %d\n", picked[0], picked[1], picked[2], picked[3], picked[4]);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
