#include "found_line.h"

#include <charconv>
#include <algorithm>

// Written by hand, not by printf: a search may write millions of lines.
int PutFoundLine(char* text, std::int64_t second, int press, bool showPress)
{
    int length = PutUtcIso(text, second);
    text[length++] = ' ';
    length += PutLocalIso(text + length, second);
    if (showPress) {
        constexpr char kPress[] = " press ";
        std::copy(kPress, kPress + sizeof kPress - 1, text + length);
        length += static_cast<int>(sizeof kPress - 1);
        length = static_cast<int>(std::to_chars(text + length, text + kLineRoom, press).ptr - text);
    }
    text[length++] = '\n';
    return length;
}
