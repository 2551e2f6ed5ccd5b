// The module's exports (api.h): each reads its arguments with the tool's own
// parsers, does the tool's work and answers in JSON.
#include "api.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "draw.h"
#include "find.h"
#include "iso_time.h"
#include "local_time.h"
#include "odds.h"
#include "odds_report.h"
#include "parse.h"
#include "random.h"

// The # turns the argument into a string, so each function is exported from the module under its
// own C name.
#define EXPORT(name) __attribute__((export_name(#name)))

extern "C" {
// The line is a pointer and a length into the module's memory. The second travels as a double
// because a 64-bit integer would reach JavaScript as a BigInt.
__attribute__((import_module("env"), import_name("found"))) void PageFound(double second, int press,
                                                                            const char* line, int length);
__attribute__((import_module("env"), import_name("progress"))) void PageProgress(double done, double total);
}

namespace {

constexpr int kArgCount = 4;
// These outlive a call: an argument the page does not write again keeps its earlier text.
std::string Args[kArgCount];
// Replaced by Answer, Refuse and NotCounted, so an answer must be read before the next call that
// gives one.
std::string Output;

std::string Quote(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // Plain char is signed here, so without the cast each byte of a multi-byte UTF-8 character
        // would be negative, count as below 0x20 and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

int Answer(std::string json)
{
    Output = std::move(json);
    return 0;
}

// A refusal as its kind and every value of it: the page puts it into words.
int Refuse(const char* field, const Refusal& r)
{
    Output = std::string("{\"field\":") + Quote(field) + ",\"refused\":" + Quote(RefusalName(r.kind)) +
             ",\"zone\":" + Quote(r.zone) + ",\"text\":" + Quote(r.text) + ",\"first\":" + Quote(r.first) +
             ",\"second\":" + Quote(r.second) + ",\"low\":" + std::to_string(r.low) +
             ",\"high\":" + std::to_string(r.high) + ",\"year\":" + std::to_string(r.year) +
             ",\"month\":" + std::to_string(r.month) + ",\"days\":" + std::to_string(r.days) +
             ",\"number\":" + std::to_string(r.number) + "}";
    return 2;
}

// Only a page that asks before its count is complete meets this, never a player's input.
int NotCounted()
{
    Output = "{\"field\":\"odds\",\"refused\":\"not-counted\"}";
    return 2;
}

std::string PickJson(const PickedNumbers& picked)
{
    std::string json = "[";
    for (int i = 0; i < kNumberCount; ++i)
        json += (i ? "," : "") + std::to_string(picked[i]);
    return json + "]";
}

// The numbers of a pick read as a set, ascending.
void PickOfSet(NumberSet set, PickedNumbers& picked)
{
    // Bit v stands for the number v, and i moves on only at a set bit: a set of 136 (bits 3 and 7)
    // gives picked[0] = 3 and picked[1] = 7. The set must hold at most kNumberCount numbers, or
    // the writes run past the end of picked.
    for (int v = 1, i = 0; v <= kNumberMax; ++v) {
        if (set >> v & 1u)
            picked[i++] = v;
    }
}

std::string PickJson(NumberSet set)
{
    PickedNumbers picked{};
    PickOfSet(set, picked);
    return PickJson(picked);
}

std::string Decimal(long double value, int places)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*Lf", places, value);
    return text;
}

// Made when first needed, so that the module starts at once.
std::vector<std::uint64_t> IndependentFigures;
// Empty until the first tv_generator_add, then a running sum of parts, which Figures withholds
// until the last one is in.
std::vector<std::uint64_t> GeneratorFigures;
// Serves both sides of the count: tv_generator_part leaves its result here, and tv_generator_add
// reads what the page wrote here.
std::vector<std::uint64_t> PartBuffer;
int GeneratorPartsAdded = 0;

// The figures of a model, or nullptr while the generator count is not complete.
const std::vector<std::uint64_t>* Figures(int model, Wide& total)
{
    // Any model other than 0 is taken as the generator count. The total is set in both cases, even
    // when nullptr is returned.
    if (model == 0) {
        if (IndependentFigures.empty())
            IndependentFigures = IndependentWeights();
        total = kIndependentTotal;
        return &IndependentFigures;
    }
    total = kGeneratorTotal;
    return GeneratorPartsAdded == kGeneratorParts ? &GeneratorFigures : nullptr;
}

std::string Figure(std::uint64_t figure, Wide total)
{
    // The object is left open, without its closing brace, so that callers can append members of
    // their own and close it.
    return "{\"figure\":" + Quote(std::to_string(figure)) + ",\"ratio\":" + Quote(Decimal(RatioToUniform(figure, total), 9));
}

}  // namespace

extern "C" {

EXPORT(tv_arg) char* tv_arg(int index, int size)
{
    if (index < 0 || index >= kArgCount || size < 0)
        return nullptr;
    // The string may have to grow the module's memory, which detaches views the page already
    // holds, so the page should make its view after this call returns.
    Args[index].assign(static_cast<std::size_t>(size), '\0');
    return Args[index].data();
}

EXPORT(tv_output) const char* tv_output()
{
    return Output.data();
}

EXPORT(tv_output_size) int tv_output_size()
{
    return static_cast<int>(Output.size());
}

EXPORT(tv_replay) int tv_replay(int bySeed)
{
    // Read first but judged after the start, so when both are wrong the page hears of the seed or
    // time.
    const Parsed<int> draws = ParseCount(Args[1], 1, kMostDraws);
    std::uint32_t seed = 0;
    std::string start = "\"second\":null";
    if (bySeed) {
        const Parsed<std::uint32_t> parsed = ParseSeed(Args[0]);
        if (!parsed.ok())
            return Refuse("seed", parsed.refusal);
        seed = parsed.value;
    } else {
        const Parsed<std::int64_t> parsed = ParseTime(Args[0]);
        if (!parsed.ok())
            return Refuse("time", parsed.refusal);
        // Keeps the low 32 bits of the second: 2^32 + 5 would seed the same as 5.
        seed = static_cast<std::uint32_t>(parsed.value);
        start = "\"second\":" + std::to_string(parsed.value) + ",\"utc\":" + Quote(UtcIso(parsed.value)) +
                ",\"local\":" + Quote(LocalIso(parsed.value));
    }
    if (!draws.ok())
        return Refuse("draws", draws.refusal);
    std::string json = "{\"seed\":" + std::to_string(seed) + "," + start + ",\"picks\":[";
    // Seeded once, before the loop, since each draw goes on from the state the last one left;
    // seeding inside it would repeat the first pick.
    SeedRandom(seed);
    for (int n = 0; n < draws.value; ++n) {
        PickedNumbers picked;
        DrawNumbers(picked);
        json += (n ? "," : "") + PickJson(picked);
    }
    return Answer(json + "]}");
}

EXPORT(tv_find) int tv_find(int checkOnly)
{
    const Parsed<NumberSet> wanted = ParsePick(Args[0]);
    if (!wanted.ok())
        return Refuse("find", wanted.refusal);
    const Parsed<std::int64_t> from = ParseTime(Args[1]);
    if (!from.ok())
        return Refuse("from", from.refusal);
    const Parsed<std::int64_t> to = ParseTime(Args[2]);
    if (!to.ok())
        return Refuse("to", to.refusal);
    const Parsed<int> draws = ParseCount(Args[3], 1, kMostDraws);
    if (!draws.ok())
        return Refuse("draws", draws.refusal);
    // Needs both times parsed. A bad window is reported against the "to" field, though it depends
    // on both ends.
    if (const Refusal why = WindowRefusal(from.value, to.value); why.kind != Refused::kNothing)
        return Refuse("to", why);
    // Placed after every check, so a page can test its input by the same rules that a real search
    // applies.
    if (checkOnly)
        return Answer("{}");
    long long found = 0;
    FindStarts(
        wanted.value, from.value, to.value, draws.value,
        [&](std::int64_t second, int press) {
            const std::string line = UtcIso(second) + " " + LocalIso(second);
            // The text belongs to a local string that ends with this callback, so the page must
            // copy it before returning.
            PageFound(static_cast<double>(second), press, line.data(), static_cast<int>(line.size()));
            ++found;
        },
        [](std::int64_t done, std::int64_t total) {
            PageProgress(static_cast<double>(done), static_cast<double>(total));
        });
    return Answer("{\"found\":" + std::to_string(found) + ",\"pick\":" + PickJson(wanted.value) +
                  ",\"from\":" + Quote(UtcIso(from.value)) + ",\"to\":" + Quote(UtcIso(to.value)) + "}");
}

EXPORT(tv_time) int tv_time(double second)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused too. A
    // fraction such as 2.5 differs from its floor and is refused. This must come before the cast,
    // because converting a double outside the integer's range is undefined.
    if (!(second >= 0 && second <= static_cast<double>(kLastSecond)) || second != std::floor(second)) {
        Refusal refusal;
        refusal.kind = Refused::kNotATime;
        return Refuse("time", refusal);
    }
    const auto moment = static_cast<std::int64_t>(second);
    long offset = 0;
    LocalOffsetAt(moment, offset);
    return Answer("{\"utc\":" + Quote(UtcIso(moment)) + ",\"local\":" + Quote(LocalIso(moment)) +
                  ",\"offset\":" + Quote(OffsetIso(offset)) + ",\"zone\":" + Quote(LocalZoneName()) + "}");
}

EXPORT(tv_odds_report) int tv_odds_report(int model, int csv)
{
    Wide total = 0;
    // For model 0 the figures are not passed on to the printing; for model 1 this is the test that
    // the count is complete.
    const std::vector<std::uint64_t>* figures = Figures(model, total);
    if (!figures)
        return 1;
    const bool addsUp = model == 0 ? PrintIndependentOdds(csv != 0) : PrintGeneratorReport(*figures, csv != 0);
    // The module stays loaded after the call, so no exit flushes the buffer, and the end of the
    // report could otherwise remain in it.
    std::fflush(stdout);
    return addsUp ? 0 : 1;
}

EXPORT(tv_odds_summary) int tv_odds_summary(int model)
{
    Wide total = 0;
    const std::vector<std::uint64_t>* figures = Figures(model, total);
    if (!figures)
        return NotCounted();
    const OddsSummary summary = Summarize(*figures);
    // Completes the object that Figure left open: adds the picks, turned from table indexes back
    // into numbers, and closes it.
    const auto side = [&](std::uint64_t figure, const std::vector<int>& picks) {
        std::string json = Figure(figure, total) + ",\"picks\":[";
        for (std::size_t i = 0; i < picks.size(); ++i) {
            PickedNumbers picked;
            PickFromIndex(picks[i], picked);
            json += (i ? "," : "") + PickJson(picked);
        }
        return json + "]}";
    };
    std::string numbers;
    for (int v = 1; v <= kNumberMax; ++v)
        numbers += (v > 1 ? "," : "") + Quote(Decimal(NumberExcess(summary, v), 4));
    return Answer("{\"least\":" + side(summary.least, summary.leastPicks) + ",\"most\":" +
                  side(summary.most, summary.mostPicks) + ",\"numbers\":[" + numbers + "],\"addsUp\":" +
                  (summary.total == total ? "true" : "false") + "}");
}

EXPORT(tv_pick_odds) int tv_pick_odds(int model)
{
    // Read before the figures are asked for, so a bad pick is refused even while the count is
    // incomplete.
    const Parsed<NumberSet> wanted = ParsePick(Args[0]);
    if (!wanted.ok())
        return Refuse("pick", wanted.refusal);
    Wide total = 0;
    const std::vector<std::uint64_t>* figures = Figures(model, total);
    if (!figures)
        return NotCounted();
    // Going through the set puts the numbers in ascending order before PickIndex sees them,
    // whatever order they were typed in.
    PickedNumbers picked{};
    PickOfSet(wanted.value, picked);
    return Answer(Figure((*figures)[static_cast<std::size_t>(PickIndex(picked))], total) +
                  ",\"pick\":" + PickJson(picked) + "}");
}

EXPORT(tv_refusal_kinds) int tv_refusal_kinds()
{
    std::string names;
    // Walks the enumeration by value up to kCount, so a kind added before kCount is listed without
    // a change here, as long as the values stay contiguous.
    for (int kind = 1; kind < static_cast<int>(Refused::kCount); ++kind)
        names += (kind > 1 ? "," : "") + Quote(RefusalName(static_cast<Refused>(kind)));
    return Answer("[" + names + "]");
}

EXPORT(tv_generator_parts) int tv_generator_parts()
{
    return kGeneratorParts;
}

EXPORT(tv_generator_part) const std::uint64_t* tv_generator_part(int part)
{
    // Cleared on every call, so nothing of an earlier part remains. A part number out of range
    // returns this table of zeros.
    PartBuffer.assign(kPickCount, 0);
    if (part >= 0 && part < kGeneratorParts)
        CountGeneratorPart(part, 1, PartBuffer.data());
    return PartBuffer.data();
}

EXPORT(tv_generator_buffer) std::uint64_t* tv_generator_buffer()
{
    // Once the table has its full size this changes nothing and old words stay, so the page must
    // overwrite all of them.
    PartBuffer.resize(kPickCount);
    return PartBuffer.data();
}

EXPORT(tv_generator_add) int tv_generator_add()
{
    // Parts are summed, so their order does not matter, but each must be added exactly once: only
    // their number is tracked, not which they were. Calls after the last part, or before the
    // buffer has its size, change nothing and return the same count.
    if (GeneratorPartsAdded < kGeneratorParts && PartBuffer.size() == kPickCount) {
        // The first call makes a table of zeros; later calls leave the sums as they are.
        GeneratorFigures.resize(kPickCount);
        for (int p = 0; p < kPickCount; ++p)
            GeneratorFigures[static_cast<std::size_t>(p)] += PartBuffer[static_cast<std::size_t>(p)];
        // Runs once, on the add that brings the count to kGeneratorParts, and before any caller
        // can obtain the figures.
        if (++GeneratorPartsAdded == kGeneratorParts)
            CompleteGeneratorCounts(GeneratorFigures);
    }
    return GeneratorPartsAdded;
}
}
