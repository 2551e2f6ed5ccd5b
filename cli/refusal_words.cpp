// The command line's words for each kind of refusal, in English.
#include "refusal_words.h"

#include <cstdio>

namespace {

// January is at 0 while months count from 1, so it is read with month - 1, and month has to be
// 1..12.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Sunday is 0, so a weekday has to be 0..6.
const char* const kWeekdayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// 2027-01-01.
std::string DateIso(int year, int month, int day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// The zone as the player set it for the tool.
std::string ZoneWords(const std::string& zone)
{
    return zone.empty() ? "this machine's time zone" : "TZ=" + zone;
}

}  // namespace

// Gives the reason only; the caller puts the option and its value in front where there is one.
// Each kind reads its own fields of r, so whoever makes a refusal has to fill in those its case
// uses.
std::string RefusalWords(const Refusal& r)
{
    switch (r.kind) {
    // These two have no words and end at the empty string below.
    case Refused::kNothing:
    case Refused::kCount:
        break;
    case Refused::kNotASeed:
        return "not a seed: give a number from 0 to 4294967295, or 0x0 to 0xFFFFFFFF";
    case Refused::kNotACount:
        // The limits travel with the refusal, so one text serves each count: for --threads it says
        // 1 to 64.
        return "not a count from " + std::to_string(r.low) + " to " + std::to_string(r.high);
    case Refused::kNotATime:
        return "not a time: give seconds since 1970, or a date and time such as 2001-09-09T10:46:40+09:00";
    case Refused::kSecondsAfterLast:
        return "after 9999-12-31T23:59:59Z (253402300799), the last time this tool takes";
    case Refused::kNoSuchMonth:
        return "no such date: there is no month " + std::to_string(r.month);
    case Refused::kNoSuchDay:
        // For 30 February 2027, month 2 picks entry 1 and the text says that February 2027 has 28
        // days.
        return "no such date: " + std::string(kMonthNames[r.month - 1]) + " " + std::to_string(r.year) + " has " +
               std::to_string(r.days) + " days";
    case Refused::kWrongWeekday:
        return "wrong weekday: " + DateIso(r.year, r.month, r.day) + " is a " + kWeekdayNames[r.weekday];
    case Refused::kLeapSecond:
        return "a leap second (:60): the clock the program reads counts none, so no start falls on one";
    case Refused::kNoSuchTimeOfDay:
        return "no such time of day: hours 00 to 23, minutes and seconds 00 to 59";
    case Refused::kNotAnOffset:
        return r.text + " is no offset from UTC: hours 00 to 23, minutes 00 to 59";
    case Refused::kSkippedLocalTime:
        return "no such local time in " + ZoneWords(r.zone) + ": the clocks skip it when they change";
    case Refused::kRepeatedLocalTime:
        // Here first and second are the two offsets to choose from; for kFromAfterTo they are the
        // ends of the window.
        return "this local time comes twice in " + ZoneWords(r.zone) + ", as the clocks go back: add its offset, " + r.first +
               " or " + r.second;
    case Refused::kBeforeFirst:
        return "before 1970-01-01T00:00:00Z, where the program's clock starts";
    case Refused::kAfterLast:
        return "after 9999-12-31T23:59:59Z, the last time this tool takes";
    case Refused::kNotANumber:
        // Quotes just the piece at fault, as the caller already shows the whole value.
        return "'" + r.text + "' is not a number from 1 to 31";
    case Refused::kNumberTwice:
        return std::to_string(r.number) + " comes twice: a pick is five different numbers";
    case Refused::kNotFiveNumbers:
        // Here number is how many numbers were given; for kNumberTwice it is the repeated number
        // itself.
        return "a pick is five different numbers from 1 to 31, not " + std::to_string(r.number);
    case Refused::kFromAfterTo:
        return "--from " + r.first + " is after --to " + r.second;
    }
    return "";
}
