#include "local_time.h"

#include <cstdlib>
#include <ctime>

bool LocalOffsetAt(std::int64_t seconds, long& offset)
{
    // Read TZ again each time: a caller may have changed it since.
    tzset();
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm fields{};
    if (!localtime_r(&time, &fields))
        return false;
    offset = fields.tm_gmtoff;
    return true;
}

std::string LocalZoneName()
{
    const char* zone = std::getenv("TZ");
    return zone ? zone : "";
}
