#include "local_time.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

// Less than any zone keeps an offset (below).
constexpr std::int64_t kStep = std::int64_t{4} * 86400;

// The offset stays the same from `first` to `last`, as far as is known.
struct Stretch {
    std::int64_t first;
    std::int64_t last;
    long offset;
};

// The zone TZ named when a thread last read its rules, and what it knows of them.
struct Zone {
    bool read = false;
    bool set = false;  // TZ set, to `name`
    std::string name;
    bool database = false;  // the rules are a zone's of the tz database, not a rule TZ spells out
    bool known = false;
    Stretch stretch = {0, 0, 0};
};

// The C library reads the rules under a lock of its own, which a thread that
// finds it taken sleeps on. Reads are short, and threads that sleep and wake
// for each took longer than the reads: one at a time, the others spinning.
std::atomic_flag reading = ATOMIC_FLAG_INIT;

bool ReadOffset(std::int64_t seconds, long& offset)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm fields{};
    while (reading.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    const bool read = localtime_r(&time, &fields) != nullptr;
    reading.clear(std::memory_order_release);
    offset = fields.tm_gmtoff;
    return read;
}

// Whether TZ names a file of zone rules, as the C library reads it: unset, the
// machine's own; a path, or a name below the zone folder. Otherwise TZ spells a
// rule out itself ("JST-9", "XST0XDT,J100,J101"), whose summer time may last a day.
bool IsZoneFile(const char* tz)
{
    if (tz == nullptr)
        return true;
    std::string path = *tz == ':' ? tz + 1 : tz;
    if (path.empty())
        return false;
    if (path[0] != '/') {
        const char* folder = std::getenv("TZDIR");
        path = std::string(folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo") + "/" + path;
    }
    struct stat file {};
    return stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode);
}

// A caller may change TZ between calls, as the tests do between their cases:
// a TZ whose value changed has its rules read again (tzset, which localtime_r
// does not call itself once the rules are read).
void FollowTz(Zone& zone)
{
    const char* tz = std::getenv("TZ");
    if (zone.read && zone.set == (tz != nullptr) && (tz == nullptr || zone.name == tz))
        return;
    tzset();
    zone.read = true;
    zone.set = tz != nullptr;
    zone.name = tz != nullptr ? tz : "";
    zone.database = IsZoneFile(tz);
    zone.known = false;
}

// Where a time falls just past what is known of its thread's zone: read a step
// past that, and the stretch grows by the step if the offset there is the same.
bool Grow(std::int64_t seconds, Stretch& known, long& offset)
{
    long beyond = 0;
    if (seconds > known.last && seconds <= known.last + kStep) {
        if (!ReadOffset(known.last + kStep, beyond) || beyond != known.offset)
            return false;
        known.last += kStep;
    } else if (seconds < known.first && seconds >= known.first - kStep) {
        if (!ReadOffset(known.first - kStep, beyond) || beyond != known.offset)
            return false;
        known.first -= kStep;
    } else {
        return false;
    }
    offset = known.offset;
    return true;
}

}  // namespace

// A search writes times mostly near the last it wrote: the offset is read from
// the zone's rules (localtime_r) once every 4 days of time covered, or once a
// time where they lie further apart, rather than for every time. That takes no
// zone to keep an offset for 4 days or less: the shortest stretch in the tz
// database since 1970 lasts 7 days less an hour (Brazil, 2000; Gaza's rules to
// come). So when the offset 4 days on is the same, it is the same throughout.
// Reading it once a day, four threads spent more time waiting for the C
// library's lock on the rules than reading them. A rule TZ spells out itself
// may keep an offset for as little as a day: its offsets are read every time.
bool LocalOffsetAt(std::int64_t seconds, long& offset)
{
    thread_local Zone zone;
    FollowTz(zone);
    if (!zone.database)
        return ReadOffset(seconds, offset);
    Stretch& known = zone.stretch;
    if (zone.known && seconds >= known.first && seconds <= known.last) {
        offset = known.offset;
        return true;
    }
    if (zone.known && Grow(seconds, known, offset))
        return true;
    zone.known = ReadOffset(seconds, offset);
    known = {seconds, seconds, offset};
    return zone.known;
}

std::string LocalZoneName()
{
    const char* zone = std::getenv("TZ");
    return zone ? zone : "";
}
