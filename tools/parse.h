#ifndef TESSAVRO_TOOLS_PARSE_H
#define TESSAVRO_TOOLS_PARSE_H

// Reading the tool's arguments: seeds, counts, times and picks. Nothing here
// prints; a refusal comes back as a reason a user can act on. Only ParseTime
// looks outside its text, at the time zone, for a local time.

#include <cstdint>
#include <string>
#include <string_view>

// A value read from text, or why the text was refused.
template <typename T>
struct Parsed {
    T value{};
    std::string error;  // empty when value holds
};

// The numbers of a pick as a set: bit v for number v.
using NumberSet = std::uint32_t;

// 0..4294967295, decimal or 0x hex.
Parsed<std::uint32_t> ParseSeed(std::string_view text);

// A count from low to high, decimal.
Parsed<int> ParseCount(std::string_view text, int low, int high);

// The most picks a replay shows, or a search looks at for each start.
constexpr int kMostDraws = 1000000;

// Seconds since 1970-01-01T00:00:00Z, from whole seconds or from
//   2001-09-09T10:46:40+09:00   with an offset from UTC: +09:00, +0900 or +09
//   2001-09-09T01:46:40Z        UTC, Z or z
//   2001-09-09T10:46:40         local time, in the time zone TZ names
// with t or a space allowed for the T. From 1970 to kLastSecond; leap seconds,
// and local times that a daylight-saving change skips or repeats, are refused.
Parsed<std::int64_t> ParseTime(std::string_view text);

// Five distinct numbers from 1 to 31, in any order, apart by spaces or commas.
Parsed<NumberSet> ParsePick(std::string_view text);

// Why a search cannot look from `from` to `to`, or empty if it can.
std::string WindowRefusal(std::int64_t from, std::int64_t to);

#endif
