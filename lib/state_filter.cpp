#include "state_filter.h"

#include "random.h"

namespace {

// 1 or 0, as a number: what the vectors' lanes hold.
constexpr std::uint32_t In(std::uint32_t output, OutputRun run)
{
    return output - run.low < run.size ? 1u : 0u;
}

// Natively, one copy for each of these, the one the processor runs chosen as
// the program starts; the page's module is built with 128-bit SIMD throughout.
// Behind a plain function: a caller in another file does not see the copies
// with clang.
#if defined(__x86_64__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void Fit(std::uint32_t high, const std::uint16_t* lows, std::uint32_t count, const LaterOutputs& later,
         std::uint8_t* fits)
{
    constexpr std::uint32_t a = kRandomMultiplier;
    // The third output's state, a^2 v + a + 1, and the fourth's, a^3 v + a^2 + a + 1.
    const std::uint32_t third = a * a * (high << 16) + a + 1u;
    const std::uint32_t fourth = a * third + 1u;
    const LaterOutputs r = later;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t out3 = OutputOfState(third + a * a * lows[i]);
        const std::uint32_t out4 = OutputOfState(fourth + a * a * a * lows[i]);
        std::uint32_t fit = 0;
        for (int j = 0; j < 3; ++j)
            fit |= In(out3, r.third[j]) & (In(out4, r.fourth[j][0]) | In(out4, r.fourth[j][1]));
        fits[i] = static_cast<std::uint8_t>(fit);
    }
}

}  // namespace

void FitLaterOutputs(std::uint32_t high, const std::uint16_t* lows, std::uint32_t count, const LaterOutputs& later,
                     std::uint8_t* fits)
{
    Fit(high, lows, count, later, fits);
}
