// The page's answer to the local clock: the browser's own rules for its time
// zone, asked through two functions the page passes to the module.
#include "local_time.h"

#include <algorithm>
#include <cmath>

extern "C" {
// The offset in seconds at that moment, NaN if the browser cannot tell.
__attribute__((import_module("env"), import_name("local_offset"))) double PageLocalOffset(double seconds);
// Writes the time zone's name, as the browser names it, into buffer; returns its length.
__attribute__((import_module("env"), import_name("local_zone"))) int PageLocalZone(char* buffer, int size);
}

bool LocalOffsetAt(std::int64_t seconds, long& offset)
{
    const double answer = PageLocalOffset(static_cast<double>(seconds));
    if (!std::isfinite(answer) || std::fabs(answer) > 86400)
        return false;
    offset = static_cast<long>(answer);
    return true;
}

std::string LocalZoneName()
{
    char name[256];
    const int length = PageLocalZone(name, static_cast<int>(sizeof name));
    return std::string(name, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof name))));
}
