#ifndef TESSAVRO_LIB_READ_INPUTS_H
#define TESSAVRO_LIB_READ_INPUTS_H

// The inputs of a replay and of a search, read as every front end reads them:
// in the order a form shows them, stopping at the first that is refused, which
// comes back with the input it belongs to. A front end only words it.

#include <cstdint>
#include <string_view>

#include "parse.h"

// Which input a refusal belongs to. kWindow is from and to together, a window
// that ends before it starts.
enum class Input { kStart, kDraws, kPick, kFrom, kTo, kWindow };

template <typename T>
struct Inputs {
    T value{};
    Input refused = Input::kStart;  // the input the refusal belongs to, when there is one
    Refusal refusal;
    bool ok() const { return refusal.kind == Refused::kNothing; }
};

struct Start {
    std::uint32_t seed = 0;
    std::int64_t second = 0;  // the time read, for a start given by its time
    int draws = 0;
};

// A start given by its seed (bySeed) or by its time, and how many picks to show,
// 1 to kMostDraws.
Inputs<Start> ReadStart(bool bySeed, std::string_view start, std::string_view draws);

struct Search {
    NumberSet wanted = 0;
    std::int64_t from = 0;
    std::int64_t to = 0;
    int draws = 0;
};

// A search's pick, its window from `from` to `to`, and how many picks of each
// start it looks at, 1 to kMostDraws.
Inputs<Search> ReadSearch(std::string_view pick, std::string_view from, std::string_view to, std::string_view draws);

#endif
