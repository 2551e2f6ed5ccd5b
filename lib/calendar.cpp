#include "calendar.h"

#include <cstdio>

#include "local_time.h"

namespace {

std::string Format(int year, int month, int day, int hour, int minute, int second)
{
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

// The clock face of `seconds` as if it were UTC. Days are floored, not
// truncated, so that a face before 1970 (a local time west of Greenwich at the
// very start of the clock) comes out right too.
std::string FaceIso(std::int64_t seconds)
{
    // The inverse of DaysFromCivil, in the same eras.
    const std::int64_t wholeDays = seconds / 86400 - (seconds % 86400 < 0);
    const int secondOfDay = static_cast<int>(seconds - wholeDays * 86400);
    const std::int64_t days = wholeDays + 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int dayOfEra = static_cast<int>(days - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const int month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const int year = static_cast<int>(era * 400) + yearOfEra + (month <= 2);
    return Format(year, month, day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
}

}  // namespace

std::int64_t DaysFromCivil(int year, int month, int day)
{
    // Counted in 400-year eras from a year that starts in March, so that the
    // leap day falls last and every month but February has a fixed place.
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

int DaysInMonth(int year, int month)
{
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leapYear = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kMonthDays[month - 1] + (month == 2 && leapYear);
}

std::string OffsetIso(long seconds)
{
    const char sign = seconds < 0 ? '-' : '+';
    const long size = seconds < 0 ? -seconds : seconds;
    char text[64];
    if (size % 60 == 0)
        std::snprintf(text, sizeof text, "%c%02ld:%02ld", sign, size / 3600, size / 60 % 60);
    else
        std::snprintf(text, sizeof text, "%c%02ld:%02ld:%02ld", sign, size / 3600, size / 60 % 60, size % 60);
    return text;
}

std::string UtcIso(std::int64_t seconds)
{
    return FaceIso(seconds) + "Z";
}

std::string LocalIso(std::int64_t seconds)
{
    long offset = 0;
    if (!LocalOffsetAt(seconds, offset))
        return "?";
    return FaceIso(seconds + offset) + OffsetIso(offset);
}
