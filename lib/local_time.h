#ifndef TESSAVRO_LIB_LOCAL_TIME_H
#define TESSAVRO_LIB_LOCAL_TIME_H

// What the library asks of its platform about the local clock (the other seam
// is share_out.h): the offset at a moment and the zone's name. The command line
// answers from the C library and the time zone TZ names; the page answers from
// the browser's own clock rules. Everything built on it (local times read and
// written, the refusal of times the clocks skip or show twice) is the same code
// on both.

#include <cstdint>
#include <string>

// The local clock's offset from UTC, in seconds east, at `seconds` since
// 1970-01-01T00:00:00Z; false if the platform cannot tell.
bool LocalOffsetAt(std::int64_t seconds, long& offset);

// The local time zone's name as the platform knows it ("Asia/Tokyo"), empty
// when it has none.
std::string LocalZoneName();

#endif
