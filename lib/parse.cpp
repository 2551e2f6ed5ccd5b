/*
 * Turns typed seeds, counts, times and picks into values, or into a Refusal that says why not.
 * ReadDigits reads all the digits; the parsers built on it leave at the first rule broken, so the
 * order of their tests decides which kind a text with several faults gets. A time with no offset
 * also goes through ResolveLocal, which asks the platform's clock, and ParsePick adds the test for
 * five numbers to what ParseNumbers accepts. No parser keeps state between calls.
 */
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

}  // namespace

Parsed<std::uint32_t> ParseSeed(std::string_view text)
{
    std::uint64_t seed = 0;
    // A bare 0x leaves an empty text, which ReadDigits refuses.
    const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (!ReadDigits(hex ? text.substr(2) : text, hex ? 16 : 10, UINT32_MAX, seed))
        return Refuse<std::uint32_t>(Refused::kNotASeed);
    return Accept(static_cast<std::uint32_t>(seed));
}

Parsed<int> ParseCount(std::string_view text, int low, int high)
{
    std::uint64_t count = 0;
    // Text that is not digits and a count below low share one kind, which carries both bounds.
    if (!ReadDigits(text, 10, static_cast<std::uint64_t>(high), count) || count < static_cast<std::uint64_t>(low)) {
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
    std::uint64_t seconds = 0;
    // The widest limit lets a large number be refused as too late rather than as no time. Digits
    // past 64 bits fail here and end as kNotATime below.
    if (ReadDigits(text, 10, UINT64_MAX, seconds)) {
        // Compared unsigned, before the cast could turn a huge value negative.
        if (seconds > static_cast<std::uint64_t>(kLastSecond))
            return Refuse<std::int64_t>(Refused::kSecondsAfterLast);
        return Accept(static_cast<std::int64_t>(seconds));
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test must stay first: it makes the fixed positions below valid to read.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' || text[16] != ':' ||
        !ReadField(text, 0, 4, year) || !ReadField(text, 5, 2, month) || !ReadField(text, 8, 2, day) ||
        !ReadField(text, 11, 2, hour) || !ReadField(text, 14, 2, minute) || !ReadField(text, 17, 2, second))
        return Refuse<std::int64_t>(Refused::kNotATime);
    const std::string_view zone = text.substr(19);
    long offset = 0;
    bool offsetValid = true;
    // A range fault in the offset is held in offsetValid until the date and time of day have
    // passed.
    if (!zone.empty() && !ReadOffset(zone, offset, offsetValid))
        return Refuse<std::int64_t>(Refused::kNotATime);

    // month is tested before day, so DaysInMonth is asked only about months 1 to 12.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        Refusal refusal;
        refusal.kind = month < 1 || month > 12 ? Refused::kNoSuchMonth : Refused::kNoSuchDay;
        refusal.year = year;
        refusal.month = month;
        if (refusal.kind == Refused::kNoSuchDay)
            refusal.days = DaysInMonth(year, month);
        return Refuse<std::int64_t>(refusal);
    }
    // Must precede the next test, which would also catch second 60. Any valid hour and minute will
    // do, not just 23:59.
    if (hour <= 23 && minute <= 59 && second == 60)
        return Refuse<std::int64_t>(Refused::kLeapSecond);
    if (hour > 23 || minute > 59 || second > 59)
        return Refuse<std::int64_t>(Refused::kNoSuchTimeOfDay);
    if (!offsetValid) {
        Refusal refusal;
        refusal.kind = Refused::kNotAnOffset;
        refusal.text = zone;
        return Refuse<std::int64_t>(refusal);
    }

    // For 2001-09-09T10:46:40+09:00 face is 1000032400, and taking off 32400 gives 1000000000.
    const std::int64_t face =
        DaysFromCivil(year, month, day) * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
    std::int64_t moment = face - offset;
    if (zone.empty()) {
        Parsed<std::int64_t> local = ResolveLocal(face);
        if (!local.ok())
            return local;
        moment = local.value;
    }
    // The limits apply to the moment, not the face: 1970-01-01T00:30:00+01:00 is -1800 and
    // refused, though its face is 1800.
    if (moment < 0)
        return Refuse<std::int64_t>(Refused::kBeforeFirst);
    if (moment > kLastSecond)
        return Refuse<std::int64_t>(Refused::kAfterLast);
    return Accept(moment);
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
    NumberSet numbers = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // Separators are skipped singly, so runs of them, or some at either end, do no harm; a
        // text with no numbers gives the empty set.
        if (text[at] == ' ' || text[at] == ',') {
            ++at;
            continue;
        }
        // After the last word find_first_of returns npos, which min turns into the text's end.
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
        // number is 1 to 31 here, so the shift stays inside the 32 bits. Leading zeros do not hide
        // a repeat: 7 and 07 set the same bit.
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

Refusal WindowRefusal(std::int64_t from, std::int64_t to)
{
    Refusal refusal;
    // Equal ends are allowed: a window of one second.
    if (from > to) {
        refusal.kind = Refused::kFromAfterTo;
        refusal.first = UtcIso(from);
        refusal.second = UtcIso(to);
    }
    return refusal;
}

const char* RefusalName(Refused kind)
{
    static const char* const kNames[] = {
        "nothing", "not-a-seed", "not-a-count", "not-a-time", "seconds-after-last", "no-such-month",
        "no-such-day", "leap-second", "no-such-time-of-day", "not-an-offset", "skipped-local-time",
        "repeated-local-time", "before-first", "after-last", "not-a-number", "number-twice",
        "not-five-numbers", "from-after-to",
    };
    // Catches a missing or extra name, but not two swapped: the names must follow the order of
    // Refused, as kind is the index.
    static_assert(sizeof kNames / sizeof *kNames == static_cast<std::size_t>(Refused::kCount), "a name for each kind");
    return kNames[static_cast<int>(kind)];
}
