#include "calendar.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "local_time.h"

namespace {

// Writes value as `width` digits, zero-padded, at text; value is below 10^width.
void PutDigits(char* text, long value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        text[i] = static_cast<char>('0' + value % 10);
}

// The date of a day, "2001-09-09", as last written: a search writes many times
// of the same day one after another.
struct LastDate {
    std::int64_t day = INT64_MIN;
    char text[10] = {};
};

// The clock face of `seconds` as if it were UTC, "2001-09-09T01:46:40", into
// text (room for 40); returns its length. Days are floored, not truncated, so
// that a face before 1970 (a local time west of Greenwich at the very start
// of the clock) comes out right too. Written by hand, not by snprintf: a
// search writes tens of thousands of times, and in the page's module snprintf
// took most of the time of writing them.
int PutFace(char* text, std::int64_t seconds, LastDate& last)
{
    const std::int64_t wholeDays = seconds / 86400 - (seconds % 86400 < 0);
    const int secondOfDay = static_cast<int>(seconds - wholeDays * 86400);
    if (wholeDays != last.day) {
        // The inverse of DaysFromCivil, in the same eras.
        const std::int64_t days = wholeDays + 719468;
        const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
        const int dayOfEra = static_cast<int>(days - era * 146097);
        const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const int shiftedMonth = (5 * dayOfYear + 2) / 153;
        const int day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
        const int month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
        const int year = static_cast<int>(era * 400) + yearOfEra + (month <= 2);
        if (year < 0 || year > 9999)
            return std::snprintf(text, 40, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, secondOfDay / 3600,
                                 secondOfDay / 60 % 60, secondOfDay % 60);
        PutDigits(last.text, year, 4);
        last.text[4] = '-';
        PutDigits(last.text + 5, month, 2);
        last.text[7] = '-';
        PutDigits(last.text + 8, day, 2);
        last.day = wholeDays;
    }
    std::memcpy(text, last.text, sizeof last.text);
    text[10] = 'T';
    PutDigits(text + 11, secondOfDay / 3600, 2);
    text[13] = ':';
    PutDigits(text + 14, secondOfDay / 60 % 60, 2);
    text[16] = ':';
    PutDigits(text + 17, secondOfDay % 60, 2);
    return 19;
}

// The offset as OffsetIso gives it, into text (room for 40); returns its length.
int PutOffset(char* text, long seconds)
{
    const long size = seconds < 0 ? -seconds : seconds;
    text[0] = seconds < 0 ? '-' : '+';
    if (size >= 100L * 3600)
        return 1 + std::snprintf(text + 1, 39, size % 60 == 0 ? "%02ld:%02ld" : "%02ld:%02ld:%02ld", size / 3600,
                                 size / 60 % 60, size % 60);
    PutDigits(text + 1, size / 3600, 2);
    text[3] = ':';
    PutDigits(text + 4, size / 60 % 60, 2);
    if (size % 60 == 0)
        return 6;
    text[6] = ':';
    PutDigits(text + 7, size % 60, 2);
    return 9;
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

int Weekday(int year, int month, int day)
{
    // 1970-01-01 was a Thursday.
    const std::int64_t days = DaysFromCivil(year, month, day);
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

std::string OffsetIso(long seconds)
{
    char text[40];
    return std::string(text, static_cast<std::size_t>(PutOffset(text, seconds)));
}

int PutUtcIso(char* text, std::int64_t seconds)
{
    thread_local LastDate last;
    const int length = PutFace(text, seconds, last);
    text[length] = 'Z';
    return length + 1;
}

int PutLocalIso(char* text, std::int64_t seconds)
{
    long offset = 0;
    if (!LocalOffsetAt(seconds, offset)) {
        text[0] = '?';
        return 1;
    }
    thread_local LastDate last;
    const int length = PutFace(text, seconds + offset, last);
    return length + PutOffset(text + length, offset);
}

std::string UtcIso(std::int64_t seconds)
{
    char text[kIsoRoom];
    return std::string(text, static_cast<std::size_t>(PutUtcIso(text, seconds)));
}

std::string LocalIso(std::int64_t seconds)
{
    char text[kIsoRoom];
    return std::string(text, static_cast<std::size_t>(PutLocalIso(text, seconds)));
}
