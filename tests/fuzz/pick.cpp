// ParsePick: a pick it accepts is five distinct numbers from 1 to 31, the ones its
// text writes, read as the parsers read full width, and reads back as the tool
// prints it.
#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <string>

#include "parse.h"
#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string text = FoldFullWidth(Text(data, size));
    const Parsed<NumberSet> parsed = ParsePick(Text(data, size));
    if (!parsed.ok())
        return 0;
    const NumberSet numbers = parsed.value;
    Require(std::bitset<32>(numbers).count() == 5, "an accepted pick has five numbers");
    Require((numbers & 1u) == 0, "an accepted pick has no 0");

    int written = 0;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" ,", at)) != std::string::npos) {
        const std::size_t end = std::min(text.find_first_of(" ,", at), text.size());
        const std::string word(text.substr(at, end - at));
        at = end;
        Require(word.find_first_not_of("0123456789") == std::string::npos, "a pick's words are digits");
        const unsigned long number = std::strtoul(word.c_str(), nullptr, 10);
        Require(number <= 31 && (numbers >> number & 1u), "each number written is in the pick");
        ++written;
    }
    Require(written == 5, "an accepted pick writes five numbers");

    std::string printed;
    for (int v = 1; v <= 31; ++v) {
        if (numbers >> v & 1u)
            printed += (printed.empty() ? "" : " ") + std::to_string(v);
    }
    Require(ParsePick(printed).value == numbers, "a pick reads back as the tool prints it");
    return 0;
}
