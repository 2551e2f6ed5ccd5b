// ParseTime, in the time zone TZ names: a time it accepts is a second from 1970 to
// 9999 that its UTC form reads back to, at which the clock the text names shows what
// the text writes: UTC moved by the offset given, or the local clock, and that only once.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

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
    const std::string_view text = Text(data, size);
    const Parsed<std::int64_t> parsed = ParseTime(text);
    if (!parsed.ok())
        return 0;
    const std::int64_t second = parsed.value;
    Require(0 <= second && second <= kLastSecond, "an accepted time is from 1970 to 9999");
    const Parsed<std::int64_t> utc = ParseTime(UtcIso(second));
    Require(utc.ok() && utc.value == second, "an accepted time reads back from its UTC form");

    if (text.find_first_not_of("0123456789") == std::string_view::npos) {
        Require(WithoutLeadingZeros(text) == std::to_string(second), "whole seconds are the number the text writes");
        return 0;
    }
    Require(text.size() >= 19, "a date and time has all its fields");
    std::string face(text.substr(0, 19));
    if (face[10] == 't' || face[10] == ' ')
        face[10] = 'T';
    const std::string_view zone = text.substr(19);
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
    return 0;
}
