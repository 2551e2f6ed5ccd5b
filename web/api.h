#ifndef TESSAVRO_WEB_API_H
#define TESSAVRO_WEB_API_H

// What the page may call in its WebAssembly module: the replay, the search and
// the odds of tessavro-picks, over plain numbers and text. The page hands text
// in through tv_arg, and reads each call's answer, a JSON object, through
// tv_output; a refusal is {"field": which input, "refused": its kind, and every
// value of a Refusal (parse.h)}, for the page to put into words.

#include <cstdint>

extern "C" {

// Room for argument `index` (0..3) of the next call: `size` bytes of UTF-8,
// written there by the page. Valid until the next tv_arg of that index.
char* tv_arg(int index, int size);

// The answer of the last call below, and its length in bytes.
const char* tv_output();
int tv_output_size();

// The picks of one start: arg 0 a seed (bySeed) or a time, arg 1 how many
// picks. {"seed", "second" (null for a seed), "utc", "local", "picks": [[5 numbers], ...]}.
// 0, or 2 if refused.
int tv_replay(int bySeed);

// Every start from arg 1 to arg 2 (times) whose first arg 3 picks show the
// pick in arg 0. Each is handed to the page's found(second, press, line,
// length) as it is found, in order, with the tool's line ("UTC local"), and
// progress(done, total) is called as the search goes on. Then
// {"found": count, "from": "UTC", "to": "UTC"}. 0, or 2 if refused. With
// checkOnly, the arguments are read and nothing is searched.
int tv_find(int checkOnly);

// A moment as the tool writes it: {"utc", "local", "offset"}.
int tv_time(double second);

// The odds: model 0 takes the five values a draw uses as independent and
// uniform, model 1 counts over all 2^32 generator states, once all
// tv_generator_parts() parts have been added with tv_generator_add.
// The tool's report, as tessavro-picks --odds [--generator] [--csv] prints it,
// written to standard output; 0, or 1 if the chances do not add up to 1 or
// the count is not complete.
int tv_odds_report(int model, int csv);
// {"least": {"figure", "ratio", "picks"}, "most": {...}, "numbers": [31
// excesses over 5/31 in %, as the report rounds them], "addsUp"}. Figures and
// ratios are strings, as the tool writes them: figures pass 2^53.
int tv_odds_summary(int model);
// The chance of the pick in arg 0: {"pick", "figure", "ratio"}. 0, or 2 if refused.
int tv_pick_odds(int model);

// Every kind of refusal by name, ["not-a-seed", ...]: a page has words for each.
int tv_refusal_kinds();

// The generator count in parts that Web Workers can run side by side: a
// worker's module counts a part into a table it returns (kPickCount words);
// the page's module takes each in a table of its own and adds it.
int tv_generator_parts();
const std::uint64_t* tv_generator_part(int part);
std::uint64_t* tv_generator_buffer();
// Adds the buffer to the count; returns how many parts have been added.
int tv_generator_add();
}

#endif
