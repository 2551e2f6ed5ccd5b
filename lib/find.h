#ifndef TESSAVRO_LIB_FIND_H
#define TESSAVRO_LIB_FIND_H

// Which start seconds show a given pick.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "parse.h"

// The numbers DrawNumbers would draw with the generator at `state`, as a set,
// worked out without the shared generator. Once a number outside `within` is
// drawn the draw stops, and the set so far comes back.
NumberSet DrawSet(std::uint32_t state, NumberSet within = ~NumberSet{0});

using FoundStart = std::function<void(std::int64_t second, int press)>;

// progress(done, total): how much of a search's work is done, in units of its
// own. total stays the same throughout a search, done never goes back, and the
// last call has done == total.
using SearchProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Calls found(second, press) for every second from `from` to `to`, both
// included, and every press below `presses` at which the program, started in
// that second, shows the numbers in `wanted` (press 0: the pick on opening).
// In order of second, then press. Takes whichever of the two ways below should
// be quicker.
void FindStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, const FoundStart& found,
                const SearchProgress& progress = {});

// FindStarts by drawing at every second: quick for few seconds.
void ScanStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, const FoundStart& found,
                const SearchProgress& progress = {});

// How many starts SkipToStarts holds at a time: 2 MB of them.
constexpr std::size_t kHitCapacity = std::size_t{1} << 18;

// FindStarts by working back from the generator states that give the pick to
// the seeds, and from the seeds to the seconds: quick for many seconds. Puts
// the starts in order a span of seeds at a time, holding at most `capacity`
// of them and those of one press more.
void SkipToStarts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, const FoundStart& found,
                  const SearchProgress& progress = {}, std::size_t capacity = kHitCapacity);

// FindStarts in parts that may run side by side: on threads, or in Web Workers
// with a module each. A part reads only its arguments and answers only through
// its callbacks. Put together as follows, with any number of parts, they give
// exactly FindStarts' starts, in its order:
//
//   plan = PlanFind(from, to, presses, parts)
//   if plan.worksBack:
//     stage 1: states = StatesPart(wanted, 0, n) ++ ... ++ StatesPart(wanted, n - 1, n),
//              for any n >= 1, the parts run side by side and joined in part order;
//     stage 2: StartsFromStates(wanted, states, SpanOf(plan, i), presses, found_i)
//              for i = 0 .. plan.spans - 1, side by side;
//   else:      ScanStarts(wanted, SpanOf(plan, i).first, SpanOf(plan, i).last, presses, found_i)
//              for i = 0 .. plan.spans - 1, side by side;
//
// and the starts of span 0, then those of span 1, and so on: each span's come in
// order, and every start of a span comes before those of the next. Each part
// reports its own progress, (done, total) in the units of plan.work; the totals
// of all parts add up to about plan.work.

// Seconds first..last, both included.
struct SecondSpan {
    std::int64_t first;
    std::int64_t last;
};

struct FindPlan {
    bool worksBack;      // the way FindStarts takes for the window
    std::int64_t from;   // the window
    std::int64_t to;
    std::int64_t spans;  // how many spans the window is cut into, at least 1 for a window of a second or more
    std::int64_t work;   // the whole search's work, roughly
};

// The window cut into spans for about `parts` parts at once: as many as that
// where the window has as many seconds and the cut costs little, more where a
// span would take long or hold many starts (at most 2^16 or so when working
// back, so that the starts of a span are a bounded amount).
FindPlan PlanFind(std::int64_t from, std::int64_t to, int presses, int parts);

// Span `span` of the plan, 0 <= span < plan.spans; the spans follow each other
// without a gap from plan.from to plan.to.
SecondSpan SpanOf(const FindPlan& plan, std::int64_t span);

// Stage 1 of working back: part `part` of `parts` of the generator states that
// give `wanted`, cut by the first output they give (part 0 the lowest), for
// 0 <= part < parts.
std::vector<std::uint32_t> StatesPart(NumberSet wanted, int part, int parts, const SearchProgress& progress = {});

// Stage 2 of working back: the starts within `span` from all the states of
// stage 1, in order, as SkipToStarts finds them.
void StartsFromStates(NumberSet wanted, const std::vector<std::uint32_t>& states, SecondSpan span, int presses,
                      const FoundStart& found, const SearchProgress& progress = {},
                      std::size_t capacity = kHitCapacity);

// The starts of one span, found on the span's own thread: slot is the span's
// number modulo InOrderSlots(threads), which no other span holds until this
// one is written.
using FoundInSlot = std::function<void(int slot, std::int64_t second, int press)>;

// FindStarts over the parts above, run on up to `threads` (at least 1) threads
// at once (ShareOutInOrder): found(slot, ...) for the starts of a span, on the thread
// that runs it, then written(slot) on the calling thread, for one span after
// another in order, once all of that span's starts are found. progress, as
// FindStarts', is told on the calling thread, some ten times a second at
// least while it waits.
void FindStartsInParts(NumberSet wanted, std::int64_t from, std::int64_t to, int presses, int threads,
                       const FoundInSlot& found, const std::function<void(int slot)>& written,
                       const SearchProgress& progress = {});

#endif
