#include "parse.h"

#include <algorithm>

#include "draw.h"
#include "calendar.h"
#include "local_time.h"

namespace {

template <typename T>
Parsed<T> Refuse(const Refusal& refusal)
{
    // value keeps its default, zero for the types used here, so ParsePick can look at it before
    // asking ok().
    Parsed<T> parsed;
    parsed.refusal = refusal;
    return parsed;
}

template <typename T>
Parsed<T> Refuse(Refused kind)
{
    Refusal refusal;
    refusal.kind = kind;
    return Refuse<T>(refusal);
}

template <typename T>
Parsed<T> Accept(T value)
{
    Parsed<T> parsed;
    parsed.value = value;
    return parsed;
}

// Whole digits in the given base, no sign, no spaces; false if there are none
// or the value is above limit.
bool ReadDigits(std::string_view text, unsigned base, std::uint64_t limit, std::uint64_t& value)
{
    if (text.empty())
        return false;
    value = 0;
    for (const char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        // Rearranged from value * base + digit > limit, so that the test needs no product that
        // could wrap. With limit 31 and value 3, digit 1 gives 30 / 10 = 3 and 31 passes; digit 2
        // gives 29 / 10 = 2 and 32 is refused.
        if (value > (limit - digit) / base)
            return false;
        value = value * base + digit;
    }
    return true;
}

// The decimal field of the given width at text[at]; false unless all digits.
bool ReadField(std::string_view text, std::size_t at, std::size_t width, int& value)
{
    std::uint64_t digits = 0;
    // The length comes first, as substr throws when at lies past the end. The widths asked for, 2
    // and 4, keep the result within int.
    if (text.size() < at + width || !ReadDigits(text.substr(at, width), 10, UINT32_MAX, digits))
        return false;
    value = static_cast<int>(digits);
    return true;
}

// The whole run of digits at text[at], if it has from least to most of them;
// moves at past it.
bool ReadNumber(std::string_view text, std::size_t& at, std::size_t least, std::size_t most, int& value)
{
    const std::size_t end = std::min(text.find_first_not_of("0123456789", at), text.size());
    if (at > text.size() || end - at < least || end - at > most || !ReadField(text, at, end - at, value))
        return false;
    at = end;
    return true;
}

// Whether word is at text[at]; moves at past it if so.
bool Take(std::string_view text, std::size_t& at, std::string_view word)
{
    if (text.compare(at, word.size(), word) != 0)
        return false;
    at += word.size();
    return true;
}

// A number of one or two digits and its unit (年, 時, ...); moves at past them,
// or leaves at and value as they were.
bool ReadUnit(std::string_view text, std::size_t& at, std::string_view unit, int& value)
{
    std::size_t end = at;
    int read = 0;
    if (!ReadNumber(text, end, 1, 2, read) || !Take(text, end, unit))
        return false;
    at = end;
    value = read;
    return true;
}

// A date and time as the text writes them; weekday is -1 when none is named, and
// zone is what follows the time.
struct Written {
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = -1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::string_view zone;
};

const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

void SkipSpaces(std::string_view text, std::size_t& at)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
}

// The time of day at text[at]: H:MM or H:MM:SS, the hour in at least `least`
// digits; after a Japanese date also H時, H時M分 or H時M分S秒.
bool ReadTimeOfDay(std::string_view text, std::size_t& at, std::size_t least, bool japanese, Written& written)
{
    if (!ReadNumber(text, at, least, 2, written.hour))
        return false;
    if (japanese && Take(text, at, "時")) {
        if (ReadUnit(text, at, "分", written.minute))
            ReadUnit(text, at, "秒", written.second);
        return true;
    }
    if (!Take(text, at, ":") || !ReadNumber(text, at, 2, 2, written.minute))
        return false;
    return !Take(text, at, ":") || ReadNumber(text, at, 2, 2, written.second);
}

// The date at the start of the text and the time of day after it; false if the
// text is neither of ParseTime's forms.
bool ReadWritten(std::string_view text, Written& written)
{
    std::size_t at = 0;
    if (!ReadNumber(text, at, 4, 4, written.year))
        return false;
    if (Take(text, at, "年")) {
        if (!ReadUnit(text, at, "月", written.month) || !ReadUnit(text, at, "日", written.day))
            return false;
        SkipSpaces(text, at);
        if (Take(text, at, "(")) {
            int weekday = 0;
            while (weekday < 7 && !Take(text, at, kWeekdays[weekday]))
                ++weekday;
            if (weekday == 7 || !Take(text, at, ")"))
                return false;
            written.weekday = weekday;
            SkipSpaces(text, at);
        }
        if (!ReadTimeOfDay(text, at, 1, true, written))
            return false;
    } else {
        const std::string_view separator = text.substr(at, 1);
        if (separator != "-" && separator != "/")
            return false;
        // ISO 8601 writes the month, day and hour in two digits; with slashes, as
        // phones write dates, they may have one.
        const std::size_t least = separator == "-" ? 2 : 1;
        if (!Take(text, at, separator) || !ReadNumber(text, at, least, 2, written.month) ||
            !Take(text, at, separator) || !ReadNumber(text, at, least, 2, written.day) ||
            !(Take(text, at, "T") || Take(text, at, "t") || Take(text, at, " ")) ||
            !ReadTimeOfDay(text, at, least, false, written))
            return false;
    }
    written.zone = text.substr(at);
    return true;
}

// An offset from UTC after the time: Z or z, +hh, +hhmm or +hh:mm (or -);
// false if the text is none of them.
bool ReadOffset(std::string_view zone, long& seconds, bool& valid)
{
    if (zone == "Z" || zone == "z") {
        seconds = 0;
        valid = true;
        return true;
    }
    if (zone.empty() || (zone[0] != '+' && zone[0] != '-'))
        return false;
    int hours = 0;
    int minutes = 0;
    // The length picks the form, so +9 fits none. In the +hh form minutes keeps its 0.
    const bool read = (zone.size() == 3 && ReadField(zone, 1, 2, hours)) ||
                      (zone.size() == 5 && ReadField(zone, 1, 2, hours) && ReadField(zone, 3, 2, minutes)) ||
                      (zone.size() == 6 && zone[3] == ':' && ReadField(zone, 1, 2, hours) &&
                       ReadField(zone, 4, 2, minutes));
    if (!read)
        return false;
    // An offset of the right form but out of range, such as +24:00, still returns true: the caller
    // can then tell it from text that is no offset at all.
    valid = hours <= 23 && minutes <= 59;
    // The sign covers the minutes too: -05:30 gives -(18000 + 1800) = -19800.
    seconds = (zone[0] == '-' ? -1 : 1) * (hours * 3600L + minutes * 60L);
    return true;
}

// The moment at which the local clock shows `face` (its fields in seconds as
// if UTC). Each offset in force within a day either side is tried, which are
// those on both sides of any change of the clocks near it: none fitting means
// the clocks skipped the time, two that they showed it twice.
Parsed<std::int64_t> ResolveLocal(std::int64_t face)
{
    std::int64_t moments[3];
    long offsets[3];
    int found = 0;
    for (const std::int64_t probe : {face - 86400, face, face + 86400}) {
        long offset = 0;
        long atMoment = 0;
        // An offset counts only if it is still in force at the moment it leads to. Say clocks go
        // from +1 h to +2 h at 01:00 UTC: a face of 02:30 leads to 01:30 UTC by the first and
        // 00:30 UTC by the second, where the other offset holds, so neither fits. Going back from
        // +2 h to +1 h at 01:00 UTC, both fit.
        if (!LocalOffsetAt(probe, offset) || !LocalOffsetAt(face - offset, atMoment) || atMoment != offset)
            continue;
        // Away from a clock change the three probes lead to one moment, which must count once.
        if (std::find(moments, moments + found, face - offset) == moments + found) {
            moments[found] = face - offset;
            offsets[found++] = offset;
        }
    }
    if (found == 1)
        return Accept<std::int64_t>(moments[0]);
    Refusal refusal;
    refusal.kind = found == 0 ? Refused::kSkippedLocalTime : Refused::kRepeatedLocalTime;
    refusal.zone = LocalZoneName();
    if (found > 1) {
        refusal.first = OffsetIso(offsets[0]);
        refusal.second = OffsetIso(offsets[1]);
    }
    return Refuse<std::int64_t>(refusal);
}

// The code point of the three-byte UTF-8 sequence at text[at], or 0 if there is none.
unsigned ThreeBytePoint(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (at + 2 >= text.size() || (byte(0) & 0xF0u) != 0xE0u || (byte(1) & 0xC0u) != 0x80u ||
        (byte(2) & 0xC0u) != 0x80u)
        return 0;
    return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
}

// The ASCII character that a full-width form, the ideographic space or the
// Japanese comma stands for; 0 for any other code point.
char AsciiFor(unsigned point)
{
    if (point >= 0xFF01 && point <= 0xFF5E)
        return static_cast<char>(point - 0xFEE0);
    if (point == 0x3000)
        return ' ';
    return point == 0x3001 ? ',' : '\0';
}

// The parsers themselves, over text that FoldFullWidth has read.
Parsed<std::uint32_t> ParseFoldedSeed(std::string_view text)
{
    std::uint64_t seed = 0;
    const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (!ReadDigits(hex ? text.substr(2) : text, hex ? 16 : 10, UINT32_MAX, seed))
        return Refuse<std::uint32_t>(Refused::kNotASeed);
    return Accept(static_cast<std::uint32_t>(seed));
}

Parsed<std::int64_t> ParseFoldedTime(std::string_view text)
{
    std::uint64_t seconds = 0;
    if (ReadDigits(text, 10, UINT64_MAX, seconds)) {
        if (seconds > static_cast<std::uint64_t>(kLastSecond))
            return Refuse<std::int64_t>(Refused::kSecondsAfterLast);
        return Accept(static_cast<std::int64_t>(seconds));
    }
    Written w;
    long offset = 0;
    bool offsetValid = true;
    if (!ReadWritten(text, w) || (!w.zone.empty() && !ReadOffset(w.zone, offset, offsetValid)))
        return Refuse<std::int64_t>(Refused::kNotATime);

    if (w.month < 1 || w.month > 12 || w.day < 1 || w.day > DaysInMonth(w.year, w.month)) {
        Refusal refusal;
        refusal.kind = w.month < 1 || w.month > 12 ? Refused::kNoSuchMonth : Refused::kNoSuchDay;
        refusal.year = w.year;
        refusal.month = w.month;
        if (refusal.kind == Refused::kNoSuchDay)
            refusal.days = DaysInMonth(w.year, w.month);
        return Refuse<std::int64_t>(refusal);
    }
    if (w.weekday >= 0 && w.weekday != Weekday(w.year, w.month, w.day)) {
        Refusal refusal;
        refusal.kind = Refused::kWrongWeekday;
        refusal.year = w.year;
        refusal.month = w.month;
        refusal.day = w.day;
        refusal.weekday = Weekday(w.year, w.month, w.day);
        return Refuse<std::int64_t>(refusal);
    }
    if (w.hour <= 23 && w.minute <= 59 && w.second == 60)
        return Refuse<std::int64_t>(Refused::kLeapSecond);
    if (w.hour > 23 || w.minute > 59 || w.second > 59)
        return Refuse<std::int64_t>(Refused::kNoSuchTimeOfDay);
    if (!offsetValid) {
        Refusal refusal;
        refusal.kind = Refused::kNotAnOffset;
        refusal.text = w.zone;
        return Refuse<std::int64_t>(refusal);
    }

    const std::int64_t face = DaysFromCivil(w.year, w.month, w.day) * 86400 + std::int64_t{w.hour} * 3600 +
                              std::int64_t{w.minute} * 60 + w.second;
    std::int64_t moment = face - offset;
    if (w.zone.empty()) {
        Parsed<std::int64_t> local = ResolveLocal(face);
        if (!local.ok())
            return local;
        moment = local.value;
    }
    if (moment < 0)
        return Refuse<std::int64_t>(Refused::kBeforeFirst);
    if (moment > kLastSecond)
        return Refuse<std::int64_t>(Refused::kAfterLast);
    return Accept(moment);
}

Parsed<NumberSet> ParseFoldedNumbers(std::string_view text)
{
    NumberSet numbers = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == ',') {
            ++at;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(" ,", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end;
        std::uint64_t number = 0;
        Refusal refusal;
        if (!ReadDigits(word, 10, kNumberMax, number) || number < 1) {
            refusal.kind = Refused::kNotANumber;
            refusal.text = word;
            return Refuse<NumberSet>(refusal);
        }
        const NumberSet bit = NumberSet{1} << number;
        if (numbers & bit) {
            refusal.kind = Refused::kNumberTwice;
            refusal.number = static_cast<int>(number);
            return Refuse<NumberSet>(refusal);
        }
        numbers |= bit;
    }
    return Accept(numbers);
}

}  // namespace

std::string FoldFullWidth(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char ascii = AsciiFor(ThreeBytePoint(text, at));
        if (ascii == '\0') {
            folded += text[at];
        } else {
            folded += ascii;
            at += 2;
        }
    }
    return folded;
}

Parsed<std::uint32_t> ParseSeed(std::string_view text)
{
    return ParseFoldedSeed(FoldFullWidth(text));
}

Parsed<int> ParseCount(std::string_view text, int low, int high)
{
    std::uint64_t count = 0;
    if (!ReadDigits(FoldFullWidth(text), 10, static_cast<std::uint64_t>(high), count) ||
        count < static_cast<std::uint64_t>(low)) {
        Refusal refusal;
        refusal.kind = Refused::kNotACount;
        refusal.low = low;
        refusal.high = high;
        return Refuse<int>(refusal);
    }
    return Accept(static_cast<int>(count));
}

Parsed<std::int64_t> ParseTime(std::string_view text)
{
    return ParseFoldedTime(FoldFullWidth(text));
}

std::vector<std::int32_t> NumbersOf(NumberSet set)
{
    std::vector<std::int32_t> numbers;
    for (std::int32_t v = 1; v <= kNumberMax; ++v) {
        if (set >> v & 1u)
            numbers.push_back(v);
    }
    return numbers;
}

Parsed<NumberSet> ParseNumbers(std::string_view text)
{
    return ParseFoldedNumbers(FoldFullWidth(text));
}

Parsed<NumberSet> ParsePick(std::string_view text)
{
    Parsed<NumberSet> numbers = ParseNumbers(text);
    // Repeats were refused already, so the bits set are as many as the numbers given.
    const int count = __builtin_popcount(numbers.value);
    if (numbers.ok() && count != kNumberCount) {
        Refusal refusal;
        refusal.kind = Refused::kNotFiveNumbers;
        refusal.number = count;
        return Refuse<NumberSet>(refusal);
    }
    return numbers;
}

const char* RefusalName(Refused kind)
{
    static const char* const kNames[] = {
        "nothing", "not-a-seed", "not-a-count", "not-a-time", "seconds-after-last", "no-such-month",
        "no-such-day", "wrong-weekday", "leap-second", "no-such-time-of-day", "not-an-offset", "skipped-local-time",
        "repeated-local-time", "before-first", "after-last", "not-a-number", "number-twice",
        "not-five-numbers", "from-after-to",
    };
    static_assert(sizeof kNames / sizeof *kNames == static_cast<std::size_t>(Refused::kCount), "a name for each kind");
    return kNames[static_cast<int>(kind)];
}
