#include "read_inputs.h"

#include "calendar.h"

namespace {

Parsed<int> ParseDraws(std::string_view text)
{
    return ParseCount(text, 1, kMostDraws);
}

template <typename T>
Inputs<T> RefusedAt(Input input, const Refusal& refusal)
{
    Inputs<T> inputs;
    inputs.refused = input;
    inputs.refusal = refusal;
    return inputs;
}

}  // namespace

Inputs<Start> ReadStart(bool bySeed, std::string_view start, std::string_view draws)
{
    Inputs<Start> inputs;
    if (bySeed) {
        const Parsed<std::uint32_t> seed = ParseSeed(start);
        if (!seed.ok())
            return RefusedAt<Start>(Input::kStart, seed.refusal);
        inputs.value.seed = seed.value;
    } else {
        const Parsed<std::int64_t> second = ParseTime(start);
        if (!second.ok())
            return RefusedAt<Start>(Input::kStart, second.refusal);
        inputs.value.second = second.value;
        // The program seeds with its clock modulo 2^32.
        inputs.value.seed = static_cast<std::uint32_t>(second.value);
    }
    const Parsed<int> count = ParseDraws(draws);
    if (!count.ok())
        return RefusedAt<Start>(Input::kDraws, count.refusal);
    inputs.value.draws = count.value;
    return inputs;
}

Inputs<Search> ReadSearch(std::string_view pick, std::string_view from, std::string_view to, std::string_view draws)
{
    const Parsed<NumberSet> wanted = ParsePick(pick);
    if (!wanted.ok())
        return RefusedAt<Search>(Input::kPick, wanted.refusal);
    const Parsed<std::int64_t> first = ParseTime(from);
    if (!first.ok())
        return RefusedAt<Search>(Input::kFrom, first.refusal);
    const Parsed<std::int64_t> last = ParseTime(to);
    if (!last.ok())
        return RefusedAt<Search>(Input::kTo, last.refusal);
    const Parsed<int> count = ParseDraws(draws);
    if (!count.ok())
        return RefusedAt<Search>(Input::kDraws, count.refusal);
    if (first.value > last.value) {
        Refusal why;
        why.kind = Refused::kFromAfterTo;
        why.first = UtcIso(first.value);
        why.second = UtcIso(last.value);
        return RefusedAt<Search>(Input::kWindow, why);
    }
    Inputs<Search> inputs;
    inputs.value = {wanted.value, first.value, last.value, count.value};
    return inputs;
}
