// tessavro-picks: replays the picks the program shows for a given start.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "draw.h"
#include "random.h"

namespace {

const char kUsage[] =
    "usage: tessavro-picks (--seed S | --time T) [--draws N]\n"
    "Prints the picks the program shows for one start: the pick on opening,\n"
    "then one line per press of the button, N lines in all (default 1).\n"
    "  --seed S   the generator's seed, 0..4294967295, decimal or 0x hex\n"
    "  --time T   the clock at start: YYYY-MM-DDTHH:MM:SSZ (UTC) or seconds\n"
    "             since 1970; the seed is T modulo 2^32, as the program takes it\n"
    "  --draws N  how many picks, 1..1000000\n";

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
        if (value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
            return false;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return true;
}

bool ParseNumber(const char* text, std::uint64_t& value)
{
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseUnsigned(text + 2, 16, value);
    return ParseUnsigned(text, 10, value);
}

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
    year -= month <= 2;
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

// YYYY-MM-DDTHH:MM:SSZ, from 1970 on, to seconds since 1970 (UTC).
bool ParseUtc(const char* text, std::uint64_t& seconds)
{
    if (std::strlen(text) != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return false;
    int year, month, day, hour, minute, second;
    if (!ParseField(text, 4, year) || !ParseField(text + 5, 2, month) || !ParseField(text + 8, 2, day) ||
        !ParseField(text + 11, 2, hour) || !ParseField(text + 14, 2, minute) ||
        !ParseField(text + 17, 2, second))
        return false;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1970 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int monthDays = kMonthDays[month - 1] + (month == 2 && leap);
    if (day < 1 || day > monthDays)
        return false;
    seconds = static_cast<std::uint64_t>(DaysFromCivil(year, month, day)) * 86400u +
              static_cast<std::uint64_t>(hour * 3600 + minute * 60 + second);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bool haveSeed = false;
    std::uint32_t seed = 0;
    std::uint64_t draws = 1;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(option, "--seed") != 0 && std::strcmp(option, "--time") != 0 &&
            std::strcmp(option, "--draws") != 0)
            return Fail("unknown option", option);
        if (i + 1 >= argc)
            return Fail("missing value for", option);
        const char* value = argv[++i];
        std::uint64_t number;
        if (std::strcmp(option, "--draws") == 0) {
            if (!ParseUnsigned(value, 10, number) || number < 1 || number > 1000000)
                return Fail("--draws wants a count from 1 to 1000000", value);
            draws = number;
            continue;
        }
        if (haveSeed)
            return Fail("give one --seed or --time, not both", nullptr);
        if (std::strcmp(option, "--seed") == 0) {
            if (!ParseNumber(value, number) || number > UINT32_MAX)
                return Fail("--seed wants a number from 0 to 4294967295 (or 0x0 to 0xFFFFFFFF)", value);
        } else if (!ParseUtc(value, number) && !ParseUnsigned(value, 10, number)) {
            return Fail("--time wants YYYY-MM-DDTHH:MM:SSZ from 1970 on, or whole seconds since 1970", value);
        }
        seed = static_cast<std::uint32_t>(number);
        haveSeed = true;
    }
    if (!haveSeed)
        return Fail("give --seed S or --time T", nullptr);

    SeedRandom(seed);
    PickedNumbers picked;
    for (std::uint64_t n = 0; n < draws; ++n) {
        DrawNumbers(picked);
        std::printf("%d %d %d %d %d\n", picked[0], picked[1], picked[2], picked[3], picked[4]);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
