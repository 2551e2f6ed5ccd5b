// ParseSeed: a seed it accepts is the number its text writes, read as the parsers
// read full width, and reads back from both ways of writing it.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "parse.h"
#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string text = FoldFullWidth(Text(data, size));
    const Parsed<std::uint32_t> parsed = ParseSeed(Text(data, size));
    if (!parsed.ok())
        return 0;
    char decimal[16];
    char hex[16];
    std::snprintf(decimal, sizeof decimal, "%u", parsed.value);
    std::snprintf(hex, sizeof hex, "%x", parsed.value);

    const bool isHex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits(isHex ? text.substr(2) : text);
    for (char& c : digits)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Require(WithoutLeadingZeros(digits) == (isHex ? hex : decimal), "an accepted seed is the number its text writes");
    Require(ParseSeed(decimal).value == parsed.value && ParseSeed(std::string("0x") + hex).value == parsed.value,
            "a seed reads back from its decimal and its hex");
    return 0;
}
