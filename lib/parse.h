#ifndef TESSAVRO_LIB_PARSE_H
#define TESSAVRO_LIB_PARSE_H

// Reading what a player gives: seeds, counts, times and picks. Nothing here
// prints or words anything; a refusal comes back as its kind and the values a
// front end needs to say so in its own language. Only ParseTime looks outside
// its text, at the time zone, for a local time.
//
// Every parser first reads its text through FoldFullWidth, and a refusal that
// quotes the text quotes it so read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Why a text was refused. Each kind names the members of Refusal it fills.
enum class Refused {
    kNothing,
    kNotASeed,
    kNotACount,  // low, high
    kNotATime,
    kSecondsAfterLast,  // given as seconds since 1970
    kNoSuchMonth,       // year, month
    kNoSuchDay,         // year, month, days: how many that month has
    kWrongWeekday,      // year, month, day; weekday: the date's own, 0 for Sunday to 6 for Saturday
    kLeapSecond,
    kNoSuchTimeOfDay,
    kNotAnOffset,        // text: the offset
    kSkippedLocalTime,   // zone
    kRepeatedLocalTime,  // zone; first, second: the two offsets it may have
    kBeforeFirst,        // before 1970, where the program's clock starts
    kAfterLast,          // after kLastSecond
    kNotANumber,         // text: the word
    kNumberTwice,        // number
    kNotFiveNumbers,     // number: how many were given
    kFromAfterTo,        // first, second: the two times, in UTC
    kCount               // not a kind: how many there are
};

struct Refusal {
    Refused kind = Refused::kNothing;
    std::string zone;  // the local time zone's bare name, empty when unknown
    std::string text;  // what was given
    std::string first;
    std::string second;
    std::int64_t low = 0;
    std::int64_t high = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int days = 0;
    int weekday = 0;
    int number = 0;
};

// The kind's name, for front ends to key their words on: "not-a-seed".
const char* RefusalName(Refused kind);

// A value read from text, or why the text was refused.
template <typename T>
struct Parsed {
    T value{};
    Refusal refusal;
    bool ok() const { return refusal.kind == Refused::kNothing; }
};

// The text with what a Japanese input method types in full width (U+FF01..U+FF5E:
// digits, signs, colons, slashes, letters, parentheses) as the ASCII it stands
// for, the ideographic space U+3000 as a space and the Japanese comma U+3001 as a
// comma; all else as it is.
std::string FoldFullWidth(std::string_view text);

// The numbers of a pick as a set: bit v for number v.
using NumberSet = std::uint32_t;

// The numbers of a set, ascending.
std::vector<std::int32_t> NumbersOf(NumberSet set);

// 0..4294967295, decimal or 0x hex.
Parsed<std::uint32_t> ParseSeed(std::string_view text);

// A count from low to high, decimal.
Parsed<int> ParseCount(std::string_view text, int low, int high);

// The most picks a replay shows, or a search looks at for each start.
constexpr int kMostDraws = 1000000;

// Seconds since 1970-01-01T00:00:00Z, from whole seconds or from a date and
// time in one of these forms, the seconds of each left out or not:
//   2001-09-09T10:46:40         ISO 8601, with t or a space allowed for the T
//   2001/9/9 10:46:40           month, day and hour in one or two digits
//   2001年9月9日 10時46分40秒    also 10時46分, 10時 or 10:46:40; spaces or none after 日
//   2001年9月9日(日) 10:46:40    a weekday after the day, which must be the date's
// each followed by nothing for local time, in the time zone TZ names, by Z or z
// for UTC, or by an offset from UTC: +09:00, +0900 or +09. The year has four
// digits, the minutes and seconds after a colon two. From 1970 to kLastSecond;
// leap seconds, and local times that a change of the clocks skips or repeats,
// are refused.
Parsed<std::int64_t> ParseTime(std::string_view text);

// Distinct numbers from 1 to 31, in any order, apart by spaces or commas, as
// many as there are: a pick being typed.
Parsed<NumberSet> ParseNumbers(std::string_view text);

// Five distinct numbers from 1 to 31, in any order, apart by spaces or commas.
Parsed<NumberSet> ParsePick(std::string_view text);

#endif
