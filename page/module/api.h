#ifndef TESSAVRO_PAGE_API_H
#define TESSAVRO_PAGE_API_H

// What the page may call in its WebAssembly module: the replay, the search and
// the odds of tessavro-picks, over plain numbers and text. The page hands text
// in through tv_arg and reads each call's answer, a JSON value, through
// tv_output. A call returns 0 when it answers, 2 when it refuses what it was
// given, with the answer {"field": the argument refused, "refused": its kind
// (RefusalName), and the values that kind names (parse.h)}, and 1 when it has
// no answer to give.

#include <cstdint>

extern "C" {

// Room for argument `index` (0..3) of the next call: `size` bytes of UTF-8,
// written there by the page. Valid until the next tv_arg of that index.
char* tv_arg(int index, int size);

// The answer of the last call below, and its length in bytes.
const char* tv_output();
int tv_output_size();

// The picks of one start: arg 0 "start", a seed (bySeed) or a time, arg 1
// "draws", how many picks. {"seed", "second", "utc", "local" (the last three
// null for a seed), "picks": [[5 numbers], ...]}.
int tv_replay(int bySeed);

// A search for every start from arg 1 "from" to arg 2 "to" (times) whose first
// arg 3 "draws" picks show the pick in arg 0 "pick", read and not yet run:
// {"wanted" (the pick as a set, bit n for number n), "from" and "to" (seconds),
// "draws"}. The search runs in the parts below, found starts handed to the
// page's found(starts, count) in order, some at a time: `count` pairs of
// doubles, the second and the press; progress(done, total) is called as it goes
// on, after the starts found before it.
int tv_find();

// The same search in parts, for Web Workers with a module each, over the values
// tv_find answers, put together as find.h says (FindPlan and what follows it).
// Each part calls found() and progress() as tv_find does, progress in the units of
// the plan's "work". A call with a window or draws tv_find would refuse, or a part
// or span out of range, answers 1 (tv_states_part: no states).
// The plan for about `parts` parts at once: {"worksBack", "spans", "work"}.
int tv_find_plan(double from, double to, int presses, int parts);
// Stage 1 of working back, StatesPart: the part's states into the module's states;
// returns how many.
int tv_states_part(std::uint32_t wanted, int part, int parts);
// The module's states, made `count` long (those there are kept): to read what
// tv_states_part put there, or to write all the search's states in for its spans.
std::uint32_t* tv_states(int count);
// The starts of span `span` of tv_find_plan(from, to, presses, parts): from the
// module's states if the plan works back, else by ScanStarts. {"found": count}.
int tv_span_starts(std::uint32_t wanted, double from, double to, int presses, int parts, double span);

// The picker, as the program: tv_picker_start seeds the generator with a clock
// reading, whole seconds since 1970 (modulo 2^32, as the program seeds), and
// answers the pick shown on opening, {"second", "seed", "utc", "local" (null
// before 1970 or after 9999), "press": 0, "pick": [5 numbers]}; each
// tv_picker_next answers the pick of the next press, {"press", "pick"}. Other
// calls leave the picker's sequence where it was.
int tv_picker_start(double second);
int tv_picker_next();

// Room for `count` found starts, pairs of doubles as found() hands them over:
// the second and the press. Valid until the next tv_starts.
double* tv_starts(int count);
// Those starts as the lines of a CSV file, "second,utc,local,press\r\n" each:
// the output is these lines, not JSON. Answers 1, with no lines, for a start
// that is no whole second from 1970 to 9999 and press below the most draws.
int tv_found_lines();

// A moment as the tool writes it: {"utc", "local", "offset", "zone"}.
int tv_time(double second);

// A time as a player gives it, arg 0 "time", as ParseTime reads it: {"second",
// "utc", "local"}, or its refusal.
int tv_read_time();

// The odds: model 0 takes the five values a draw uses as independent and
// uniform, model 1 counts over all 2^32 generator states, once all
// tv_generator_parts() parts have been added with tv_generator_add; until then
// a call of model 1 has no answer.
// The figures of a model, each as the tool's report writes it, for the page to
// word: {"model": "independent" or "generator", "least" and "most": {"figure",
// "ratio" (7 decimals), "picks": [[5 numbers], ...]}, "moreOften" and "lessOften":
// how much, in %, "total" of the figures and whether it "addsUp" to what it must,
// "mostNumber" and "leastNumber", "numbers": [31 signed excesses over 5/31 in %]}.
// Figures pass 2^53, so they come as strings. Model 0 adds "buckets": [{"n",
// "size", "ks": [k listed], "otherSize", "others"}] for n = 31 down to 27; model 1
// "uniform" (states a pick), "chiSquare", "distinct", "freedom" and "spread".
int tv_odds(int model);
// The chance of the pick in arg 0 "pick": {"pick", "figure", "ratio"}.
int tv_pick_odds(int model);

// The numbers of a pick being typed, arg 0 "pick": {"numbers": [...]}, as
// many as it names so far.
int tv_numbers();

// Every kind of refusal by name, ["not-a-seed", ...]: a page has words for each.
int tv_refusal_kinds();

// How many picks there are: the length of every table of the odds.
int tv_pick_count();

// The generator count in parts that Web Workers can run side by side: a
// worker's module counts a part into a table it returns (tv_pick_count()
// words); the page's module takes each in a table of its own and adds it.
int tv_generator_parts();
const std::uint64_t* tv_generator_part(int part);
std::uint64_t* tv_generator_buffer();
// Adds the buffer to the count; returns how many parts have been added.
int tv_generator_add();
// A small fixed piece of the same count, 2^15 states into a table that nothing reads,
// for the page to time its workers by.
void tv_count_sample();
}

#endif
