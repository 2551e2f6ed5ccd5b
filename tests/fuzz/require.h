#ifndef TESSAVRO_TESTS_FUZZ_REQUIRE_H
#define TESSAVRO_TESTS_FUZZ_REQUIRE_H

#include <cstdio>
#include <cstdlib>
#include <string_view>

// Stops the fuzzer when a property fails: it reports the crash and keeps the input.
inline void Require(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "property failed: %s\n", property);
        std::abort();
    }
}

// The input as the text a parser is given.
inline std::string_view Text(const unsigned char* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The text without the zeros that lead its digits, as a number is written.
inline std::string_view WithoutLeadingZeros(std::string_view digits)
{
    while (digits.size() > 1 && digits[0] == '0')
        digits.remove_prefix(1);
    return digits;
}

#endif
