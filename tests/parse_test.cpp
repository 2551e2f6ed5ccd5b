#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "calendar.h"
#include "local_time.h"
#include "parse.h"
#include "refusal_words.h"

namespace {

// Sets TZ while it lives, then puts back what was there.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (hadOld_)
            old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    bool hadOld_ = false;
    std::string old_;
};

NumberSet Set(std::initializer_list<int> numbers)
{
    NumberSet set = 0;
    for (int v : numbers)
        set |= NumberSet{1} << v;
    return set;
}

struct TimeCase {
    const char* zone;  // TZ while parsing
    const char* text;
    std::int64_t seconds;
};

// Each text, read in its zone, gives its second.
template <std::size_t N>
void ExpectSeconds(const TimeCase (&cases)[N])
{
    for (const TimeCase& c : cases) {
        const TimeZone zone(c.zone);
        const Parsed<std::int64_t> parsed = ParseTime(c.text);
        EXPECT_TRUE(parsed.ok()) << c.text << " in " << c.zone << ": " << RefusalWords(parsed.refusal);
        EXPECT_EQ(parsed.value, c.seconds) << c.text << " in " << c.zone;
    }
}

// Every form a start time can take, in zones with and without daylight saving
// time, next to changes of the clocks and at the ends of the range.
TEST(ParseTime, AcceptedFormsGiveTheirSecond)
{
    const TimeCase cases[] = {
        {"UTC", "1000000000", 1000000000},
        {"UTC", "0", 0},
        {"UTC", "253402300799", kLastSecond},
        {"UTC", "2001-09-09T01:46:40Z", 1000000000},
        {"UTC", "2001-09-09t01:46:40z", 1000000000},
        {"UTC", "2001-09-09 01:46:40Z", 1000000000},
        {"UTC", "2001-09-09T10:46:40+09:00", 1000000000},
        {"UTC", "2001-09-09T10:46:40+0900", 1000000000},
        {"UTC", "2001-09-09T10:46:40+09", 1000000000},
        {"UTC", "2001-09-08T21:46:40-04:00", 1000000000},
        {"UTC", "2001-09-09T07:16:40+05:30", 1000000000},
        {"UTC", "2001-09-09T01:46:40+00:00", 1000000000},
        {"UTC", "2001-09-09T01:46:40-00:00", 1000000000},
        {"America/New_York", "2001-09-09T01:46:40Z", 1000000000},
        {"UTC", "1970-01-01T00:00:00Z", 0},
        {"UTC", "1969-12-31T23:00:00-01:00", 0},
        {"UTC", "1970-01-01T09:00:00+09:00", 0},
        {"UTC", "9999-12-31T23:59:59Z", kLastSecond},
        {"UTC", "2000-02-29T23:59:59Z", 951868799},
        {"UTC", "2038-01-19T03:14:08Z", 2147483648},
        {"UTC", "2106-02-07T06:28:16Z", 4294967296},
        {"UTC", "2001-09-09T01:46:40", 1000000000},
        {"Asia/Tokyo", "2001-09-09T10:46:40", 1000000000},
        {"Asia/Tokyo", "2001-09-09 10:46:40", 1000000000},
        {"Asia/Kolkata", "2001-09-09T07:16:40", 1000000000},
        // Both sides of New York's changes in 2021: 02:00 EST became 03:00 EDT
        // on 03-14 (07:00Z); 02:00 EDT became 01:00 EST on 11-07 (06:00Z).
        {"America/New_York", "2021-03-14T01:59:59", 1615705199},
        {"America/New_York", "2021-03-14T03:00:00", 1615705200},
        {"America/New_York", "2021-11-07T00:59:59", 1636261199},
        {"America/New_York", "2021-11-07T02:00:00", 1636268400},
        {"America/New_York", "2021-11-07T01:30:00-04:00", 1636263000},
        {"America/New_York", "2021-11-07T01:30:00-05:00", 1636266600},
        {"America/New_York", "2021-07-01T12:00:00", 1625155200},
        {"America/New_York", "2021-01-01T12:00:00", 1609520400},
        // Lord Howe Island moves its clocks by half an hour.
        {"Australia/Lord_Howe", "2021-10-03T02:30:00", 1633188600},
        {"Europe/London", "2021-03-28T02:00:00", 1616893200},
    };
    ExpectSeconds(cases);
}

struct RefusalCase {
    const char* zone;
    const char* text;
    const char* reason;  // a part of the message that names the reason
};

TEST(ParseTime, RefusalsNameTheirReason)
{
    const char* const notATime = "not a time";
    const RefusalCase cases[] = {
        {"UTC", "", notATime},
        {"UTC", "-5", notATime},
        {"UTC", "1e9", notATime},
        {"UTC", " 1000000000", notATime},
        {"UTC", "2001-09-09", notATime},
        {"UTC", "2001-09-09T01Z", notATime},
        {"UTC", "2001-09-09T01:46:40.5Z", notATime},
        {"UTC", "2001-09-09X01:46:40Z", notATime},
        {"UTC", "2001-9-09T01:46:40Z", notATime},
        {"UTC", "2001-09-09T01:46:40 Z", notATime},
        {"UTC", "2001-09-09T01:46:40+9", notATime},
        {"UTC", "2001-09-09T01:46:40+090", notATime},
        {"UTC", "2001-09-09T01:46:40+09:0", notATime},
        {"UTC", "2001-09-09T01:46:40+09:00Z", notATime},
        {"UTC", "2001-09-09T01:46:40UTC", notATime},
        {"UTC", "+2001-09-09T01:46:40Z", notATime},
        {"UTC", "253402300800", "after 9999-12-31T23:59:59Z"},
        {"UTC", "99999999999999999999999", notATime},
        {"UTC", "1969-12-31T23:59:59Z", "before 1970"},
        {"UTC", "1970-01-01T00:00:00+00:01", "before 1970"},
        {"UTC", "0000-01-01T00:00:00Z", "before 1970"},
        {"Asia/Tokyo", "1970-01-01T08:59:59", "before 1970"},
        {"UTC", "9999-12-31T23:59:59-00:01", "after 9999"},
        {"UTC", "2016-12-31T23:59:60Z", "leap second"},
        {"UTC", "2017-01-01T08:59:60+09:00", "leap second"},
        {"UTC", "2001-13-01T00:00:00Z", "no month 13"},
        {"UTC", "2001-00-01T00:00:00Z", "no month 0"},
        {"UTC", "2100-02-29T00:00:00Z", "February 2100 has 28 days"},
        {"UTC", "1900-02-29T00:00:00Z", "February 1900 has 28 days"},
        {"UTC", "2001-02-29T00:00:00Z", "February 2001 has 28 days"},
        {"UTC", "2001-04-31T00:00:00Z", "April 2001 has 30 days"},
        {"UTC", "2001-01-00T00:00:00Z", "January 2001 has 31 days"},
        {"UTC", "2001-01-01T24:00:00Z", "no such time of day"},
        {"UTC", "2001-01-01T00:60:00Z", "no such time of day"},
        {"UTC", "2001-01-01T00:00:61Z", "no such time of day"},
        {"UTC", "2001-01-01T00:00:00+24:00", "no offset from UTC"},
        {"UTC", "2001-01-01T00:00:00+05:60", "no offset from UTC"},
        {"America/New_York", "2021-03-14T02:00:00", "no such local time in TZ=America/New_York"},
        {"America/New_York", "2021-03-14T02:30:00", "the clocks skip it"},
        {"America/New_York", "2021-03-14T02:59:59", "the clocks skip it"},
        {"America/New_York", "2021-11-07T01:00:00", "comes twice in TZ=America/New_York"},
        {"America/New_York", "2021-11-07T01:30:00", "-04:00 or -05:00"},
        {"America/New_York", "2021-11-07T01:59:59", "comes twice"},
        {"Europe/London", "2021-03-28T01:30:00", "the clocks skip it"},
        {"Europe/London", "2021-10-31T01:30:00", "+01:00 or +00:00"},
        {"Australia/Lord_Howe", "2021-10-03T02:15:00", "the clocks skip it"},
        {"Australia/Lord_Howe", "2021-04-04T01:45:00", "+11:00 or +10:30"},
        // Changes of the standard time, with no daylight saving on either side.
        {"Pacific/Apia", "2011-12-30T12:00:00", "the clocks skip it"},
        {"Europe/Moscow", "2014-10-26T01:30:00", "+04:00 or +03:00"},
    };
    for (const RefusalCase& c : cases) {
        const TimeZone zone(c.zone);
        const Parsed<std::int64_t> parsed = ParseTime(c.text);
        const std::string words = RefusalWords(parsed.refusal);
        EXPECT_NE(words.find(c.reason), std::string::npos) << c.text << " in " << c.zone << ": \"" << words << "\"";
        // The offsets alone cannot tell a change of daylight saving from one of the
        // standard time (Apia's above), so no cause is named.
        EXPECT_EQ(words.find("daylight"), std::string::npos) << c.text << " in " << c.zone;
    }
}

// The forms phones, Japanese pages and a datetime-local field write: the seconds
// left out, one digit for the month, day and hour, 年月日 and 時分秒, a weekday,
// full width; in UTC and on both sides of changes of the clocks.
TEST(ParseTime, PhoneAndJapaneseFormsGiveTheirSecond)
{
    const TimeCase cases[] = {
        {"UTC", "2026/12/31 05:00", 1798693200},
        {"UTC", "2026/12/31 05:00:00", 1798693200},
        {"UTC", "2026-12-31 05:00", 1798693200},
        {"UTC", "2026-12-31T05:00", 1798693200},
        {"UTC", "2026-12-31t05:00:09", 1798693209},
        {"UTC", "2001-09-09T01:46Z", 999999960},
        {"UTC", "2026/1/5 5:00", 1767589200},
        {"UTC", "2026/01/5 05:00:00Z", 1767589200},
        {"UTC", "2001/9/9 10:46:40+09:00", 1000000000},
        {"UTC", "2001/9/9 1:46+00", 999999960},
        {"UTC", "2026年12月31日 5時0分0秒", 1798693200},
        {"UTC", "2026年12月31日 5時", 1798693200},
        {"UTC", "2026年12月31日5時30分", 1798695000},
        {"UTC", "2026年12月31日 05時00分09秒", 1798693209},
        {"UTC", "2026年12月31日   5時30分", 1798695000},
        {"UTC", "2027年1月1日(金) 22:15:03", 1798841703},
        {"UTC", "2027年1月1日(金) 22時15分3秒", 1798841703},
        {"UTC", "2027年01月01日 (金)22:15:03", 1798841703},
        {"UTC", "2027年1月1日22:15:03Z", 1798841703},
        {"Asia/Tokyo", "2001年9月9日(日) 10時46分40秒", 1000000000},
        {"Asia/Tokyo", "2001/9/9 10:46:40", 1000000000},
        {"UTC", "２００１－０９－０９Ｔ１０：４６：４０＋０９：００", 1000000000},
        {"UTC", "２００１－０９－０９ｔ０１：４６：４０ｚ", 1000000000},
        {"UTC", "１０００００００００", 1000000000},
        {"UTC", "２０２６／１／５　５：００", 1767589200},
        {"UTC", "２０２７年１月１日（金）　２２時１５分３秒", 1798841703},
        // Berlin in 2024: 02:00 CET became 03:00 CEST on 03-31 (01:00Z), and
        // 03:00 CEST became 02:00 CET on 10-27 (01:00Z).
        {"Europe/Berlin", "2024/3/31 1:59:59", 1711846799},
        {"Europe/Berlin", "2024年3月31日 3時", 1711846800},
        {"Europe/Berlin", "2024年10月27日 1時59分59秒", 1729987199},
        {"Europe/Berlin", "2024/10/27 3:00", 1729994400},
        {"Europe/Berlin", "2024/10/27 2:30+02:00", 1729989000},
        {"Europe/Berlin", "2024年10月27日 2:30+01:00", 1729992600},
        {"Europe/Berlin", "2024年7月1日(月) 12時", 1719828000},
        {"America/New_York", "2021/3/14 1:59:59", 1615705199},
        {"America/New_York", "2021年3月14日 3時", 1615705200},
        {"America/New_York", "2021年11月7日 2時", 1636268400},
        {"America/New_York", "2021/11/7 1:30-04", 1636263000},
        {"America/New_York", "2021年7月4日(日) 9:05", 1625403900},
    };
    ExpectSeconds(cases);
}

TEST(ParseTime, PhoneAndJapaneseFormsRefusedByKind)
{
    const struct {
        const char* zone;
        const char* text;
        Refused kind;
    } cases[] = {
        {"UTC", "2026/1/5", Refused::kNotATime},
        {"UTC", "2026/1/5 5", Refused::kNotATime},
        {"UTC", "2026/1/5 5:0", Refused::kNotATime},
        {"UTC", "2026/1/5 5:00:0", Refused::kNotATime},
        {"UTC", "2026/1/5 5:00:", Refused::kNotATime},
        {"UTC", "2026/1/5 5:00:00.5", Refused::kNotATime},
        {"UTC", "2026/1/5  5:00", Refused::kNotATime},
        {"UTC", "2026/1/5 5:00 Z", Refused::kNotATime},
        {"UTC", "2026/123/5 5:00", Refused::kNotATime},
        {"UTC", "2026/1/5 123:00", Refused::kNotATime},
        {"UTC", "26/1/5 5:00", Refused::kNotATime},
        {"UTC", "02026/1/5 5:00", Refused::kNotATime},
        {"UTC", "2026/1-5 5:00", Refused::kNotATime},
        {"UTC", "2026/1/5(月) 5:00", Refused::kNotATime},
        {"UTC", "2026/1/5 5時", Refused::kNotATime},
        // ISO 8601's month, day and hour keep their two digits.
        {"UTC", "2026-1-05 05:00", Refused::kNotATime},
        {"UTC", "2026-01-05 5:00", Refused::kNotATime},
        {"UTC", "2026年1月5日", Refused::kNotATime},
        {"UTC", "2026年1月5日 5", Refused::kNotATime},
        {"UTC", "2026年1月5 5時", Refused::kNotATime},
        {"UTC", "2026年001月5日 5時", Refused::kNotATime},
        {"UTC", "2026年1月5日 5時0", Refused::kNotATime},
        {"UTC", "2026年1月5日 5時9秒", Refused::kNotATime},
        {"UTC", "2026年1月5日 5時100分", Refused::kNotATime},
        {"UTC", "2026年1月5日 5時0分0秒0", Refused::kNotATime},
        {"UTC", "2026年1月5日T5:00", Refused::kNotATime},
        {"UTC", "2026年1月5日(月曜) 5時", Refused::kNotATime},
        {"UTC", "2026年1月5日(X) 5時", Refused::kNotATime},
        {"UTC", "2026年1月5日() 5時", Refused::kNotATime},
        {"UTC", "2026年1月5日(月 5時", Refused::kNotATime},
        {"UTC", "２０２６／１／５　５：０", Refused::kNotATime},
        {"UTC", "2026/13/1 5:00", Refused::kNoSuchMonth},
        {"UTC", "2026年0月1日 5時", Refused::kNoSuchMonth},
        {"UTC", "2026年2月29日 5時", Refused::kNoSuchDay},
        {"UTC", "2026年2月30日(月) 5時", Refused::kNoSuchDay},
        {"UTC", "2027年1月1日(土) 22:15:03", Refused::kWrongWeekday},
        {"UTC", "2026/1/5 24:00", Refused::kNoSuchTimeOfDay},
        {"UTC", "2026年1月5日 5時60分", Refused::kNoSuchTimeOfDay},
        {"UTC", "2026年1月5日 5時0分61秒", Refused::kNoSuchTimeOfDay},
        {"UTC", "2016/12/31 23:59:60Z", Refused::kLeapSecond},
        {"Asia/Tokyo", "2017年1月1日 8時59分60秒", Refused::kLeapSecond},
        {"UTC", "2026/1/5 5:00+24:00", Refused::kNotAnOffset},
        {"UTC", "1969/12/31 23:59:59Z", Refused::kBeforeFirst},
        {"Asia/Tokyo", "1970年1月1日 8時59分59秒", Refused::kBeforeFirst},
        {"UTC", "1969年12月1日(月) 23:59:59Z", Refused::kBeforeFirst},
        {"UTC", "9999/12/31 23:59-01", Refused::kAfterLast},
        {"Europe/Berlin", "2024/3/31 2:30", Refused::kSkippedLocalTime},
        {"Europe/Berlin", "2024年3月31日 2時", Refused::kSkippedLocalTime},
        {"Europe/Berlin", "2024年10月27日 2時30分", Refused::kRepeatedLocalTime},
        {"Europe/Berlin", "2024-10-27T02:00", Refused::kRepeatedLocalTime},
        {"America/New_York", "2021年3月14日(日) 2:30", Refused::kSkippedLocalTime},
        {"America/New_York", "2021/11/7 1:30", Refused::kRepeatedLocalTime},
    };
    for (const auto& c : cases) {
        const TimeZone zone(c.zone);
        const Parsed<std::int64_t> parsed = ParseTime(c.text);
        EXPECT_EQ(RefusalName(parsed.refusal.kind), std::string(RefusalName(c.kind))) << c.text << " in " << c.zone;
    }
}

// Each weekday by its name, on its own date and refused on the next, where the
// refusal names the date and its own weekday for a front end to say.
TEST(ParseTime, WeekdayMustBeTheDatesOwn)
{
    const char* const names[] = {"日", "月", "火", "水", "木", "金", "土"};
    for (int weekday = 0; weekday < 7; ++weekday) {
        const int day = 3 + weekday;  // 2027-01-03 is a Sunday
        const std::string date = "2027年1月" + std::to_string(day) + "日(" + names[weekday] + ") ";
        const std::string next = "2027年1月" + std::to_string(day + 1) + "日(" + names[weekday] + ") ";
        const Parsed<std::int64_t> own = ParseTime(date + "0:00Z");
        EXPECT_EQ(own.value, DaysFromCivil(2027, 1, day) * 86400) << date << ": " << RefusalWords(own.refusal);
        const Refusal refused = ParseTime(next + "0:00Z").refusal;
        EXPECT_EQ(refused.kind, Refused::kWrongWeekday) << next;
        EXPECT_EQ(refused.year * 10000 + refused.month * 100 + refused.day, 20270100 + day + 1) << next;
        EXPECT_EQ(refused.weekday, (weekday + 1) % 7) << next;
    }
    const Refusal refused = ParseTime("2027年1月1日(土) 22:15:03").refusal;
    EXPECT_EQ(RefusalWords(refused), "wrong weekday: 2027-01-01 is a Friday");
    EXPECT_STREQ(RefusalName(refused.kind), "wrong-weekday");
}

// The calendar against the C library's, day by day over the whole range; and
// every written UTC time read back to its second.
TEST(ParseTime, CalendarAgreesWithTheSystemsAndReadsBackWhatItWrites)
{
    for (int year = 1970; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            std::tm date{};
            date.tm_year = year - 1900;
            date.tm_mon = month;  // the first of the next month, less a day: the month's last day
            date.tm_mday = 0;
            const std::time_t lastDay = timegm(&date);
            ASSERT_EQ(DaysInMonth(year, month), date.tm_mday) << year << '-' << month;
            ASSERT_EQ(DaysFromCivil(year, month, DaysInMonth(year, month)) * 86400, lastDay) << year << '-' << month;
            ASSERT_EQ(Weekday(year, month, DaysInMonth(year, month)), date.tm_wday) << year << '-' << month;
        }
    }
    for (std::int64_t seconds = 0; seconds <= kLastSecond; seconds += 86399 * 3 + 7919) {
        const Parsed<std::int64_t> parsed = ParseTime(UtcIso(seconds));
        ASSERT_EQ(parsed.value, seconds) << UtcIso(seconds) << ": " << RefusalWords(parsed.refusal);
    }
    EXPECT_EQ(UtcIso(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(UtcIso(kLastSecond), "9999-12-31T23:59:59Z");
}

TEST(ParseTime, LocalFormShowsTheZonesOffset)
{
    const struct {
        const char* zone;
        std::int64_t seconds;
        const char* local;
    } cases[] = {
        {"Asia/Tokyo", 1000000000, "2001-09-09T10:46:40+09:00"},
        {"UTC", 1000000000, "2001-09-09T01:46:40+00:00"},
        {"America/New_York", 1636263000, "2021-11-07T01:30:00-04:00"},
        {"America/New_York", 1636266600, "2021-11-07T01:30:00-05:00"},
        {"Asia/Kolkata", 0, "1970-01-01T05:30:00+05:30"},
        // Liberia kept an offset of whole seconds until 1972.
        {"Africa/Monrovia", 0, "1969-12-31T23:15:30-00:44:30"},
    };
    for (const auto& c : cases) {
        const TimeZone zone(c.zone);
        EXPECT_EQ(LocalIso(c.seconds), c.local) << c.zone;
        const Parsed<std::int64_t> back = ParseTime(c.local);
        if (std::string(c.local).size() == 25)
            EXPECT_EQ(back.value, c.seconds) << c.local << ": " << RefusalWords(back.refusal);
    }
}

// The platform's answer that local times rest on: the offset in force at a
// moment, on both sides of changes of daylight saving and of standard time.
TEST(LocalTime, OffsetInForceAtAMoment)
{
    const struct {
        const char* zone;
        std::int64_t seconds;
        long offset;
    } cases[] = {
        {"Europe/Berlin", 1711846799, 3600},   // 2024-03-31T00:59:59Z, the last second of winter time
        {"Europe/Berlin", 1711846800, 7200},   // and the first of summer time
        {"Australia/Adelaide", 1712417400, 37800},  // 2024-04-06T15:30:00Z, +10:30 until the clocks go back
        {"Australia/Adelaide", 1712421000, 34200},  // an hour later, +09:30
        {"Asia/Kathmandu", 504901800, 20700},  // 1986-01-01T00:30:00+05:45, its first day on +05:45
        {"Asia/Kathmandu", 504901799, 19800},  // a second before, on +05:30
        {"Pacific/Apia", 1325239199, -36000},  // 2011-12-29T23:59:59-10:00, then the date line moved
        {"Pacific/Apia", 1325239200, 50400},   // to 2011-12-31T00:00:00+14:00
        {"America/Sao_Paulo", 0, -10800},
    };
    for (const auto& c : cases) {
        const TimeZone zone(c.zone);
        long offset = 0;
        ASSERT_TRUE(LocalOffsetAt(c.seconds, offset)) << c.zone;
        EXPECT_EQ(offset, c.offset) << c.zone << " at " << c.seconds;
        EXPECT_EQ(LocalZoneName(), c.zone);
    }
}

// The C library's offset at a moment, its rules read again first: what the
// platform's answer must give however it keeps what it has read.
long FreshOffset(std::int64_t seconds)
{
    tzset();
    const auto time = static_cast<std::time_t>(seconds);
    std::tm fields{};
    localtime_r(&time, &fields);
    return fields.tm_gmtoff;
}

// The offset is read once for a stretch in which it stays the same: times
// walked in order, forwards and back and leaping, across changes of daylight
// saving, of the standard time and of the date line, and with TZ changed
// between them (to a zone, a rule, nothing, and unset), must each get the
// offset the C library gives at that moment.
TEST(LocalTime, OffsetsKeptForAStretchAreTheLibrarysOwn)
{
    const char* zones[] = {"America/New_York", "Europe/Berlin", "Australia/Lord_Howe", "Pacific/Apia",
                           "America/Sao_Paulo", "EST5EDT,M3.2.0,M11.1.0", "Asia/Tokyo", "", nullptr,
                           // A rule of a person's own: summer time for one day a year.
                           "XST0XDT,J100/0,J101/0"};
    const std::int64_t hour = 3600;
    const struct {
        const char* name;
        std::int64_t first;
        std::int64_t step;
        int count;
    } walks[] = {
        {"hour by hour over 2011 and 2012", 1293840000, hour, 2 * 366 * 24},
        {"back, 7 hours at a time, over 2000 to 1998", 946684800, -7 * hour, 3000},
        {"a day and a second at a time from 1970", 0, 86401, 3000},
        {"leaps of 97 days to 2106", 0, std::int64_t{97} * 86400, 520},
    };
    for (const char* name : zones) {
        const TimeZone zone(name == nullptr ? "UTC" : name);
        if (name == nullptr) {
            unsetenv("TZ");
            tzset();
        }
        const std::string what = name == nullptr ? "TZ unset" : std::string("TZ=") + name;
        for (const auto& walk : walks) {
            for (int i = 0; i < walk.count; ++i) {
                const std::int64_t at = walk.first + i * walk.step;
                long offset = 0;
                ASSERT_TRUE(LocalOffsetAt(at, offset)) << what << ", " << walk.name << ", at " << at;
                ASSERT_EQ(offset, FreshOffset(at)) << what << ", " << walk.name << ", at " << at;
            }
        }
    }
    // The same moment, with TZ changed in between: each zone's own offset.
    const std::int64_t moment = 1000000000;
    const struct {
        const char* zone;
        long offset;
    } changes[] = {{"Asia/Tokyo", 32400}, {"UTC", 0}, {"Asia/Tokyo", 32400}, {"America/New_York", -14400},
                   {"JST-9", 32400}, {"", 0}, {"Asia/Kolkata", 19800}};
    for (const auto& change : changes) {
        const TimeZone zone(change.zone);
        long offset = 1;
        ASSERT_TRUE(LocalOffsetAt(moment, offset));
        EXPECT_EQ(offset, change.offset) << "TZ=" << change.zone;
    }
}

// Each thread keeps its own stretch: threads walking different years at once
// each get the C library's offsets.
TEST(LocalTime, ThreadsKeepTheirOwnStretch)
{
    const TimeZone zone("America/New_York");
    constexpr int kThreads = 4;
    constexpr int kSteps = 20000;
    std::vector<std::vector<long>> expected(kThreads, std::vector<long>(kSteps));
    const auto moment = [](int thread, int step) {
        return std::int64_t{1000000000} + std::int64_t{thread} * 400000000 + std::int64_t{step} * 1999;
    };
    for (int thread = 0; thread < kThreads; ++thread) {
        for (int step = 0; step < kSteps; ++step)
            expected[thread][step] = FreshOffset(moment(thread, step));
    }
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            for (int step = 0; step < kSteps; ++step) {
                long offset = 0;
                if (!LocalOffsetAt(moment(thread, step), offset) || offset != expected[thread][step])
                    ++wrong[thread];
            }
        });
    }
    for (std::thread& each : threads)
        each.join();
    for (int thread = 0; thread < kThreads; ++thread)
        EXPECT_EQ(wrong[thread], 0) << "thread " << thread;
}

TEST(ParsePick, FiveDifferentNumbersInAnyOrder)
{
    const NumberSet pick = Set({3, 8, 9, 11, 19});
    for (const char* text : {"3 8 9 11 19", "19 11 9 8 3", "19,11,9,8,3", "3, 8, 9, 11, 19", "  3 8  9 11 19 ",
                             "03 08 09 11 19"}) {
        const Parsed<NumberSet> parsed = ParsePick(text);
        EXPECT_TRUE(parsed.ok()) << text << ": " << RefusalWords(parsed.refusal);
        EXPECT_EQ(parsed.value, pick) << text;
    }
    EXPECT_EQ(ParsePick("1 2 3 4 5").value, Set({1, 2, 3, 4, 5}));
    EXPECT_EQ(ParsePick("31 30 29 28 27").value, Set({27, 28, 29, 30, 31}));

    const struct {
        const char* text;
        const char* reason;
    } refused[] = {
        {"", "not 0"},
        {"3 8 9 11", "not 4"},
        {"3 8 9 11 19 20", "not 6"},
        {"3 8 9 11 32", "'32' is not a number from 1 to 31"},
        {"0 8 9 11 19", "'0' is not a number"},
        {"3 8 9 11 x", "'x' is not a number"},
        {"3 8 9 11 -19", "'-19' is not a number"},
        {"3;8;9;11;19", "'3;8;9;11;19' is not a number"},
        {"3 8 9 11 99999999999999999999", "is not a number"},
        {"3 9 9 11 19", "9 comes twice"},
    };
    for (const auto& c : refused) {
        const Parsed<NumberSet> parsed = ParsePick(c.text);
        const std::string words = RefusalWords(parsed.refusal);
        EXPECT_NE(words.find(c.reason), std::string::npos) << c.text << ": \"" << words << "\"";
    }
}

// A pick being typed, as the page's grid reads it: any number of numbers so far.
TEST(ParseNumbers, APickBeingTyped)
{
    const struct {
        const char* text;
        NumberSet numbers;
    } read[] = {{"", 0}, {" , ", 0}, {"19 3", Set({3, 19})}, {"1,2 3 4 5 6 31", Set({1, 2, 3, 4, 5, 6, 31})}};
    for (const auto& c : read) {
        const Parsed<NumberSet> parsed = ParseNumbers(c.text);
        EXPECT_TRUE(parsed.ok()) << c.text << ": " << RefusalWords(parsed.refusal);
        EXPECT_EQ(parsed.value, c.numbers) << c.text;
    }
    const struct {
        const char* text;
        Refused kind;
    } refused[] = {{"3 x", Refused::kNotANumber}, {"32", Refused::kNotANumber}, {"3 3", Refused::kNumberTwice}};
    for (const auto& c : refused)
        EXPECT_EQ(ParseNumbers(c.text).refusal.kind, c.kind) << c.text;
}

// What a Japanese input method types in full width is read as the ASCII it
// stands for, and nothing else is changed: not the code points on either side of
// the full-width forms, nor a sequence cut short.
TEST(FoldFullWidth, FullWidthFormsAsAscii)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"０１２３４５６７８９", "0123456789"},
        {"！～", "!~"},
        {"＋－／：（）ＴｔＺｚｘＸ", "+-/:()TtZzxX"},
        {"　、", " ,"},
        {"3 8 9", "3 8 9"},
        {"2001年9月9日(日)", "2001年9月9日(日)"},
        {"\xEF\xBC\x80\xEF\xBD\x9F", "\xEF\xBC\x80\xEF\xBD\x9F"},
        {"。〃", "。〃"},
        {"1\xEF\xBC", "1\xEF\xBC"},
        {"\xEF\xBC\x11", "\xEF\xBC\x11"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldFullWidth(c.text), c.folded) << c.text;
}

// Every parser reads through the fold, and a refusal quotes the text as read.
TEST(FoldFullWidth, EveryParserReadsFullWidth)
{
    EXPECT_EQ(ParseSeed("４２").value, 42u);
    EXPECT_EQ(ParseSeed("０ｘ３Ｂ９ＡＣＡ００").value, 1000000000u);
    EXPECT_EQ(ParseCount("５", 1, 1000000).value, 5);
    EXPECT_EQ(ParseNumbers("３、８、９　１１，１９").value, Set({3, 8, 9, 11, 19}));
    EXPECT_EQ(ParsePick("19、11、9、8、3").value, Set({3, 8, 9, 11, 19}));
    EXPECT_EQ(ParsePick("３ ８ ９ １１ ３２").refusal.text, "32");
    // U+FF00 is no full-width form, so no space either.
    EXPECT_EQ(ParseNumbers("3\xEF\xBC\x80" "8").refusal.text, "3\xEF\xBC\x80" "8");
    const Refusal offset = ParseTime("２００１－０９－０９Ｔ１０：４６：４０＋２４：００").refusal;
    EXPECT_EQ(offset.kind, Refused::kNotAnOffset);
    EXPECT_EQ(offset.text, "+24:00");
}

// Each kind has a name of its own for the page and words for the command line,
// so that a new kind cannot reach either front end unsaid.
TEST(Refusals, EveryKindHasANameAndWords)
{
    std::set<std::string> names;
    for (int kind = 1; kind < static_cast<int>(Refused::kCount); ++kind) {
        Refusal refusal;
        refusal.kind = static_cast<Refused>(kind);
        refusal.month = 2;
        const std::string name = RefusalName(refusal.kind);
        EXPECT_TRUE(names.insert(name).second) << "kind " << kind << " shares the name " << name;
        EXPECT_NE(RefusalWords(refusal), "") << name << " has no words";
    }
}

TEST(ParseNumbers, SeedsAndCounts)
{
    const struct {
        const char* text;
        std::uint32_t seed;
    } seeds[] = {{"0", 0}, {"4294967295", 4294967295u}, {"0x3B9ACA00", 1000000000}, {"0Xffffffff", 4294967295u}};
    for (const auto& c : seeds) {
        EXPECT_TRUE(ParseSeed(c.text).ok()) << c.text;
        EXPECT_EQ(ParseSeed(c.text).value, c.seed) << c.text;
    }
    for (const char* text : {"", "4294967296", "0x100000000", "0x", "-1", "+1", "12x", "0xG", " 1", "1.0"})
        EXPECT_EQ(ParseSeed(text).refusal.kind, Refused::kNotASeed) << text;
    EXPECT_EQ(ParseCount("1", 1, 1000000).value, 1);
    EXPECT_EQ(ParseCount("1000000", 1, 1000000).value, 1000000);
    for (const char* text : {"0", "1000001", "", "-3", "many", "18446744073709551616"})
        EXPECT_EQ(ParseCount(text, 1, 1000000).refusal.kind, Refused::kNotACount) << text;
}

}  // namespace
