// ParseCount over the range --draws takes: a count it accepts is in the range, is
// the number its text writes, read as the parsers read full width, and reads back.
#include <string>

#include "parse.h"
#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const int low = 1;
    const int high = 1000000;
    const std::string text = FoldFullWidth(Text(data, size));
    const Parsed<int> parsed = ParseCount(Text(data, size), low, high);
    if (!parsed.ok())
        return 0;
    const std::string decimal = std::to_string(parsed.value);
    Require(low <= parsed.value && parsed.value <= high, "an accepted count is in its range");
    Require(WithoutLeadingZeros(text) == decimal, "an accepted count is the number its text writes");
    Require(ParseCount(decimal, low, high).value == parsed.value, "a count reads back from its decimal");
    return 0;
}
