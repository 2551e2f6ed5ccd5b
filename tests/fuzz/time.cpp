// ParseTime, in the time zone TZ names: a time it accepts is a second from 1970 to
// 9999 that its UTC form reads back to, at which the clock the text names shows what
// the text writes, on the weekday it names if it names one: UTC moved by the offset
// given, or the local clock, and that only once.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "calendar.h"
#include "parse.h"
#include "require.h"

namespace {

// Date and time as the text writes them, with T between.
std::string Face(const std::tm& fields)
{
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    return text;
}

// A date and time as a person reads the text, whatever its form: its runs of digits
// are the year, month, day and hour, then the minutes and seconds if it writes them;
// what follows from the first sign or Z after the hour is the zone; a weekday is
// named in parentheses (-1 if none is).
struct Written {
    std::tm fields{};
    int weekday = -1;
    std::string zone;
};

Written Read(const std::string& text)
{
    const char* const digits = "0123456789";
    std::vector<std::size_t> starts;
    for (std::size_t at = text.find_first_of(digits); at != std::string::npos; at = text.find_first_of(digits, at)) {
        starts.push_back(at);
        at = std::min(text.find_first_not_of(digits, at), text.size());
    }
    Require(starts.size() >= 4, "a date and time writes its year, month, day and hour");
    Written written;
    const std::size_t zoneAt = std::min(text.find_first_of("+-Zz", starts[3]), text.size());
    written.zone = text.substr(zoneAt);
    int* const fields[] = {&written.fields.tm_year, &written.fields.tm_mon, &written.fields.tm_mday,
                           &written.fields.tm_hour, &written.fields.tm_min, &written.fields.tm_sec};
    for (std::size_t i = 0; i < starts.size() && starts[i] < zoneAt; ++i) {
        Require(i < 6, "a date and time writes at most six numbers before its zone");
        *fields[i] = static_cast<int>(std::strtol(text.c_str() + starts[i], nullptr, 10));
    }
    written.fields.tm_year -= 1900;
    written.fields.tm_mon -= 1;
    if (const std::size_t open = text.find('('); open != std::string::npos) {
        const char* const names[] = {"日", "月", "火", "水", "木", "金", "土"};
        const std::string name = text.substr(open + 1, text.find(')', open) - open - 1);
        written.weekday = static_cast<int>(std::find(names, names + 7, name) - names);
        Require(written.weekday < 7, "a weekday is named by one of its seven names");
    }
    return written;
}

// Seconds east of UTC that an offset after the time names: Z, or +hh, +hhmm, +hh:mm (or -).
long NamedOffset(std::string_view zone)
{
    if (zone == "Z" || zone == "z")
        return 0;
    Require((zone[0] == '+' || zone[0] == '-') &&
                (zone.size() == 3 || zone.size() == 5 || (zone.size() == 6 && zone[3] == ':')),
            "an offset has one of its forms");
    const auto field = [&](std::size_t at) { return (zone[at] - '0') * 10 + (zone[at + 1] - '0'); };
    const long minutes = zone.size() == 3 ? 0 : field(zone.size() - 2);
    return (zone[0] == '-' ? -1 : 1) * (field(1) * 3600L + minutes * 60);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string text = FoldFullWidth(Text(data, size));
    const Parsed<std::int64_t> parsed = ParseTime(Text(data, size));
    if (!parsed.ok())
        return 0;
    const std::int64_t second = parsed.value;
    Require(0 <= second && second <= kLastSecond, "an accepted time is from 1970 to 9999");
    const Parsed<std::int64_t> utc = ParseTime(UtcIso(second));
    Require(utc.ok() && utc.value == second, "an accepted time reads back from its UTC form");

    if (text.find_first_not_of("0123456789") == std::string::npos) {
        Require(WithoutLeadingZeros(text) == std::to_string(second), "whole seconds are the number the text writes");
        return 0;
    }
    const Written written = Read(text);
    const std::string face = Face(written.fields);
    const std::string& zone = written.zone;
    std::tm fields{};
    if (zone.empty()) {
        const std::time_t moment = static_cast<std::time_t>(second);
        Require(localtime_r(&moment, &fields) && Face(fields) == face,
                "a local time is on the local clock at its second");
        // Shown again, it would be at a second moved by a change of the offset within a day.
        for (const std::time_t near : {moment - 86400, moment + 86400}) {
            std::tm nearFields{};
            localtime_r(&near, &nearFields);
            const std::time_t other = moment + fields.tm_gmtoff - nearFields.tm_gmtoff;
            std::tm otherFields{};
            Require(other == moment || (localtime_r(&other, &otherFields) && Face(otherFields) != face),
                    "a local time the clocks show twice is refused");
        }
        const std::string withOffset = LocalIso(second);
        if (withOffset.size() == 25) {
            Require(ParseTime(withOffset).value == second,
                    "a local time and its form with the offset are one second");
        }
    } else {
        const std::time_t moved = static_cast<std::time_t>(second + NamedOffset(zone));
        Require(gmtime_r(&moved, &fields) && Face(fields) == face,
                "a time with Z or an offset is the UTC clock at its second, moved by the offset");
    }
    Require(written.weekday < 0 || written.weekday == fields.tm_wday, "a weekday named is the date's");
    return 0;
}
