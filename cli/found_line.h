#ifndef TESSAVRO_CLI_FOUND_LINE_H
#define TESSAVRO_CLI_FOUND_LINE_H

#include <cstdint>

#include "calendar.h"

// The room a line of --find needs: two times, " press " and a count.
constexpr int kLineRoom = 2 * kIsoRoom + 24;

// A line of --find into text, which has room for kLineRoom: the start in UTC
// and in local time, and with showPress " press N"; returns its length.
int PutFoundLine(char* text, std::int64_t second, int press, bool showPress);

#endif
