#ifndef TESSAVRO_LIB_CALENDAR_H
#define TESSAVRO_LIB_CALENDAR_H

// The calendar arithmetic and the ISO 8601 forms the tool writes times in.

#include <cstdint>
#include <string>

// The last second a four-digit year can name: 9999-12-31T23:59:59Z.
constexpr std::int64_t kLastSecond = 253402300799;

// Days from 1970-01-01 to a date of the Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day);

int DaysInMonth(int year, int month);

// The day of the week of a date: 0 for Sunday to 6 for Saturday.
int Weekday(int year, int month, int day);

// The offset from UTC as +09:00 (and +hh:mm:ss for the odd offset of whole seconds).
std::string OffsetIso(long seconds);

// 2001-09-09T01:46:40Z, for 0 <= seconds <= kLastSecond.
std::string UtcIso(std::int64_t seconds);

// 2001-09-09T10:46:40+09:00, in the time zone TZ names (the machine's without
// TZ); "?" where the platform cannot tell the offset.
std::string LocalIso(std::int64_t seconds);

// The room the two below need.
constexpr int kIsoRoom = 80;

// UtcIso and LocalIso written into text, which has room for kIsoRoom; each
// returns the length written. For a search, which writes millions of times.
int PutUtcIso(char* text, std::int64_t seconds);
int PutLocalIso(char* text, std::int64_t seconds);

#endif
