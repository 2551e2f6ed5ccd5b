// The module's exports (api.h): each reads its arguments with the library's
// parsers, does the tool's work and answers in JSON.
#include "api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "calendar.h"
#include "draw.h"
#include "find.h"
#include "json.h"
#include "local_time.h"
#include "odds.h"
#include "parse.h"
#include "read_inputs.h"
#include "random.h"
#include "replay.h"

// #name turns the name into text, so EXPORT(tv_arg) exports the function to the page as "tv_arg".
#define EXPORT(name) __attribute__((export_name(#name)))

extern "C" {
// count is in pairs, so starts points at 2 * count doubles. They lie in the batch of tv_find,
// which is emptied as soon as this returns, so the page has to read them during the call.
__attribute__((import_module("env"), import_name("found"))) void PageFound(const double* starts, int count);
__attribute__((import_module("env"), import_name("progress"))) void PageProgress(double done, double total);
}

namespace {

constexpr int kArgCount = 4;
constexpr std::size_t kFoundBatch = 4096;  // found starts handed to the page at a time
// No call clears these: an argument the page doesn't write again keeps its text from an earlier
// call.
std::string Args[kArgCount];
// Shared by the calls that answer, so the page must read one answer before it makes the next such
// call.
std::string Output;
std::vector<double> Starts;  // the starts tv_found_lines writes out

int Answer(const Json& json)
{
    Output = json.Text();
    return 0;
}

int NoAnswer()
{
    // Emptied so that the page can't take the answer of an earlier call for this one's.
    Output.clear();
    return 1;
}

// A refusal as its kind and the values that kind has: the page puts it into words.
int Refuse(const char* field, const Refusal& r)
{
    Json json;
    json.BeginObject().Key("field").String(field).Key("refused").String(RefusalName(r.kind));
    switch (r.kind) {
    case Refused::kNotACount:
        json.Key("low").Number(r.low).Key("high").Number(r.high);
        break;
    case Refused::kNoSuchMonth:
        json.Key("year").Number(r.year).Key("month").Number(r.month);
        break;
    case Refused::kNoSuchDay:
        json.Key("year").Number(r.year).Key("month").Number(r.month).Key("days").Number(r.days);
        break;
    case Refused::kWrongWeekday:
        json.Key("year").Number(r.year).Key("month").Number(r.month).Key("day").Number(r.day).Key("weekday").Number(
            r.weekday);
        break;
    case Refused::kNotAnOffset:
    case Refused::kNotANumber:
        json.Key("text").String(r.text);
        break;
    case Refused::kSkippedLocalTime:
        json.Key("zone").String(r.zone);
        break;
    case Refused::kRepeatedLocalTime:
        json.Key("zone").String(r.zone).Key("first").String(r.first).Key("second").String(r.second);
        break;
    case Refused::kNumberTwice:
    case Refused::kNotFiveNumbers:
        json.Key("number").Number(r.number);
        break;
    case Refused::kFromAfterTo:
        json.Key("first").String(r.first).Key("second").String(r.second);
        break;
    default:
        break;
    }
    Output = json.EndObject().Text();
    return 2;
}

// The argument's name an input is refused by; a window that ends before it
// starts is the end's to mend.
const char* FieldOf(Input input)
{
    switch (input) {
    case Input::kStart:
        return "start";
    case Input::kDraws:
        return "draws";
    case Input::kPick:
        return "pick";
    case Input::kFrom:
        return "from";
    case Input::kTo:
    case Input::kWindow:
        break;
    }
    return "to";
}

Json& Numbers(Json& json, const std::int32_t* numbers, std::size_t count)
{
    json.BeginArray();
    for (std::size_t i = 0; i < count; ++i)
        json.Number(numbers[i]);
    return json.EndArray();
}

Json& Numbers(Json& json, NumberSet set)
{
    const std::vector<std::int32_t> numbers = NumbersOf(set);
    return Numbers(json, numbers.data(), numbers.size());
}

// Whether a number the page hands in is a whole number from low to high.
bool WholeIn(double value, double low, double high)
{
    return value >= low && value <= high && value == std::floor(value);
}

// A figure as the tool prints it, to `places` decimals, with its sign if `sign`.
std::string Decimal(long double value, int places, bool sign = false)
{
    char text[64];
    // snprintf cuts a text longer than the buffer instead of writing past it. With places 2, 0.5
    // gives "0.50", or "+0.50" with sign.
    std::snprintf(text, sizeof text, sign ? "%+.*Lf" : "%.*Lf", places, value);
    return text;
}

// The picker is the program: seeded once, then a draw a press. The replay shares the
// generator's one word, so the picker keeps its state here between its draws.
std::uint32_t PickerState = 0;
// 0 for the pick shown on opening; tv_picker_start sets it back and tv_picker_next counts it up.
int PickerPresses = 0;

// Takes a writer whose object is still open, adds the pick and closes it. Both picker calls draw
// through here.
int AnswerPick(Json& json)
{
    PickedNumbers picked;
    // Load, draw, store, in this order: a replay in between may have left RandomState anywhere,
    // and without the store each press would show the same pick again.
    RandomState = PickerState;
    DrawNumbers(picked);
    PickerState = RandomState;
    json.Key("press").Number(PickerPresses).Key("pick");
    Numbers(json, picked, kNumberCount);
    return Answer(json.EndObject());
}

// Made when first needed, so that the module starts at once.
std::vector<std::uint64_t> IndependentFigures;
// The sum of the parts added so far, empty before the first. It is fit to read once
// GeneratorPartsAdded reaches kGeneratorParts.
std::vector<std::uint64_t> GeneratorFigures;
// One table for two uses: tv_generator_part counts into it and tv_generator_buffer lends it to the
// page. A call of either in the same module overwrites or reuses what the other left there.
std::vector<std::uint64_t> PartBuffer;
int GeneratorPartsAdded = 0;

// The figures of a model, or nullptr while the generator count is not complete.
const std::vector<std::uint64_t>* Figures(int model, Wide& total)
{
    // Every model but 0 is taken as the generator's.
    if (model == 0) {
        // An empty table means not made yet; later calls reuse the one made here.
        if (IndependentFigures.empty())
            IndependentFigures = IndependentWeights();
        total = kIndependentTotal;
        return &IndependentFigures;
    }
    total = kGeneratorTotal;
    return GeneratorPartsAdded == kGeneratorParts ? &GeneratorFigures : nullptr;
}

// "figure" and "ratio" of an open object, as a pick's chance is given.
Json& Figure(Json& json, std::uint64_t figure, Wide total)
{
    // The object stays open, so that the caller can add the pick and close it.
    return json.Key("figure").String(std::to_string(figure)).Key("ratio").String(Decimal(RatioToUniform(figure, total), 9));
}

// Found starts cross to the page as numbers, a batch at a time: the page writes out
// only those it shows (tv_found_lines), and the CSV's lines when they are asked for.
// Writing out all 25,542 of the whole clock's took a sixth to a quarter of its search.
// Progress comes after the starts found before it.
struct PageStarts {
    std::vector<double> batch;
    long long count = 0;

    void Send()
    {
        if (!batch.empty())
            PageFound(batch.data(), static_cast<int>(batch.size() / 2));
        batch.clear();
    }

    FoundStart Found()
    {
        return [this](std::int64_t second, int press) {
            batch.push_back(static_cast<double>(second));
            batch.push_back(press);
            ++count;
            if (batch.size() >= 2 * kFoundBatch)
                Send();
        };
    }

    SearchProgress Progress()
    {
        return [this](std::int64_t done, std::int64_t total) {
            Send();
            PageProgress(static_cast<double>(done), static_cast<double>(total));
        };
    }
};

// The states of the pick being searched, for the spans of a search in parts.
std::vector<std::uint32_t> States;

// A window of whole seconds from 1970 to 9999 whose first comes before its last, as the
// parts of a search take it.
bool SearchWindow(double from, double to)
{
    return WholeIn(from, 0, static_cast<double>(kLastSecond)) && WholeIn(to, from, static_cast<double>(kLastSecond));
}

}  // namespace

extern "C" {

EXPORT(tv_arg) char* tv_arg(int index, int size)
{
    // A null pointer means a bad index or size. A size of 0 is allowed: it empties the argument
    // and still gives a pointer.
    if (index < 0 || index >= kArgCount || size < 0)
        return nullptr;
    Args[index].assign(static_cast<std::size_t>(size), '\0');
    return Args[index].data();
}

EXPORT(tv_output) const char* tv_output()
{
    // Points into Output itself, so it must be fetched again after each call that answers.
    return Output.data();
}

EXPORT(tv_output_size) int tv_output_size()
{
    return static_cast<int>(Output.size());
}

EXPORT(tv_replay) int tv_replay(int bySeed)
{
    const Inputs<Start> start = ReadStart(bySeed != 0, Args[0], Args[1]);
    if (!start.ok())
        return Refuse(FieldOf(start.refused), start.refusal);
    const Start& read = start.value;
    Json json;
    json.BeginObject().Key("seed").Number(read.seed);
    if (bySeed)
        json.Key("second").Null().Key("utc").Null().Key("local").Null();
    else
        json.Key("second").Number(read.second).Key("utc").String(UtcIso(read.second)).Key("local").String(
            LocalIso(read.second));
    json.Key("picks").BeginArray();
    Replay(read.seed, read.draws, [&](const PickedNumbers& picked) { Numbers(json, picked, kNumberCount); });
    return Answer(json.EndArray().EndObject());
}

EXPORT(tv_find) int tv_find()
{
    const Inputs<Search> search = ReadSearch(Args[0], Args[1], Args[2], Args[3]);
    if (!search.ok())
        return Refuse(FieldOf(search.refused), search.refusal);
    const Search& asked = search.value;
    Json json;
    json.BeginObject().Key("wanted").Number(asked.wanted).Key("from").Number(asked.from);
    return Answer(json.Key("to").Number(asked.to).Key("draws").Number(asked.draws).EndObject());
}

EXPORT(tv_find_plan) int tv_find_plan(double from, double to, int presses, int parts)
{
    if (!SearchWindow(from, to) || presses < 1 || presses > kMostDraws || parts < 1)
        return NoAnswer();
    const FindPlan plan = PlanFind(static_cast<std::int64_t>(from), static_cast<std::int64_t>(to), presses, parts);
    Json json;
    json.BeginObject().Key("worksBack").Bool(plan.worksBack).Key("spans").Number(plan.spans);
    return Answer(json.Key("work").Number(plan.work).EndObject());
}

EXPORT(tv_states_part) int tv_states_part(std::uint32_t wanted, int part, int parts)
{
    if (parts < 1 || part < 0 || part >= parts)
        return 0;
    PageStarts starts;
    States = StatesPart(wanted, part, parts, starts.Progress());
    return static_cast<int>(States.size());
}

EXPORT(tv_states) std::uint32_t* tv_states(int count)
{
    States.resize(static_cast<std::size_t>(std::max(count, 0)));
    return States.data();
}

EXPORT(tv_span_starts) int tv_span_starts(std::uint32_t wanted, double from, double to, int presses, int parts, double span)
{
    if (!SearchWindow(from, to) || presses < 1 || presses > kMostDraws || parts < 1)
        return NoAnswer();
    const FindPlan plan = PlanFind(static_cast<std::int64_t>(from), static_cast<std::int64_t>(to), presses, parts);
    if (!WholeIn(span, 0, static_cast<double>(plan.spans - 1)))
        return NoAnswer();
    const SecondSpan seconds = SpanOf(plan, static_cast<std::int64_t>(span));
    PageStarts starts;
    if (plan.worksBack)
        StartsFromStates(wanted, States, seconds, presses, starts.Found(), starts.Progress());
    else
        ScanStarts(wanted, seconds.first, seconds.last, presses, starts.Found(), starts.Progress());
    starts.Send();
    Json json;
    return Answer(json.BeginObject().Key("found").Number(starts.count).EndObject());
}

EXPORT(tv_picker_start) int tv_picker_start(double second)
{
    if (!WholeIn(second, -9.2e18, 9.2e18)) {
        Refusal refusal;
        refusal.kind = Refused::kNotATime;
        return Refuse("second", refusal);
    }
    // The program's clock in whole seconds, taken modulo 2^32, as it seeds past 2038.
    const auto moment = static_cast<std::int64_t>(second);
    const auto seed = static_cast<std::uint32_t>(moment);
    SeedRandom(seed);
    PickerState = RandomState;
    PickerPresses = 0;
    Json json;
    json.BeginObject().Key("second").Number(moment).Key("seed").Number(seed);
    if (moment >= 0 && moment <= kLastSecond)
        json.Key("utc").String(UtcIso(moment)).Key("local").String(LocalIso(moment));
    else
        json.Key("utc").Null().Key("local").Null();
    return AnswerPick(json);
}

EXPORT(tv_picker_next) int tv_picker_next()
{
    // Counted before the draw, so the first press answers 1. The draw goes on from PickerState, so
    // tv_picker_start has to come first to choose the sequence.
    ++PickerPresses;
    Json json;
    return AnswerPick(json.BeginObject());
}

EXPORT(tv_starts) double* tv_starts(int count)
{
    // Two doubles a start: a count of 3 makes room for 6. A negative count is taken as 0, which
    // leaves nothing to write to.
    Starts.assign(static_cast<std::size_t>(std::max(count, 0)) * 2, 0.0);
    return Starts.data();
}

EXPORT(tv_found_lines) int tv_found_lines()
{
    Output.clear();
    for (std::size_t i = 0; i + 1 < Starts.size(); i += 2) {
        const double second = Starts[i];
        const double press = Starts[i + 1];
        if (!WholeIn(second, 0, static_cast<double>(kLastSecond)) || !WholeIn(press, 0, kMostDraws - 1))
            return NoAnswer();
        const auto at = static_cast<std::int64_t>(second);
        Output += std::to_string(at);
        Output += ',';
        Output += UtcIso(at);
        Output += ',';
        Output += LocalIso(at);
        Output += ',';
        Output += std::to_string(static_cast<int>(press));
        Output += "\r\n";
    }
    return 0;
}

EXPORT(tv_time) int tv_time(double second)
{
    if (!WholeIn(second, 0, static_cast<double>(kLastSecond))) {
        Refusal refusal;
        refusal.kind = Refused::kNotATime;
        return Refuse("second", refusal);
    }
    const auto moment = static_cast<std::int64_t>(second);
    long offset = 0;
    LocalOffsetAt(moment, offset);
    Json json;
    json.BeginObject().Key("utc").String(UtcIso(moment)).Key("local").String(LocalIso(moment));
    json.Key("offset").String(OffsetIso(offset)).Key("zone").String(LocalZoneName());
    return Answer(json.EndObject());
}

EXPORT(tv_read_time) int tv_read_time()
{
    const Parsed<std::int64_t> parsed = ParseTime(Args[0]);
    if (!parsed.ok())
        return Refuse("time", parsed.refusal);
    Json json;
    json.BeginObject().Key("second").Number(parsed.value);
    json.Key("utc").String(UtcIso(parsed.value)).Key("local").String(LocalIso(parsed.value));
    return Answer(json.EndObject());
}

EXPORT(tv_odds) int tv_odds(int model)
{
    Wide total = 0;
    const std::vector<std::uint64_t>* figures = Figures(model, total);
    if (!figures)
        return NoAnswer();
    const OddsSummary summary = Summarize(*figures);
    Json json;
    // Writes one end of the range, least or most, with all the picks that share its figure. The
    // summary holds picks as table indexes, which PickFromIndex turns back into numbers.
    const auto side = [&](const char* name, std::uint64_t figure, const std::vector<int>& picks) {
        json.Key(name).BeginObject().Key("figure").String(std::to_string(figure));
        json.Key("ratio").String(Decimal(RatioToUniform(figure, total), 7)).Key("picks").BeginArray();
        for (const int index : picks) {
            PickedNumbers picked;
            PickFromIndex(index, picked);
            Numbers(json, picked, kNumberCount);
        }
        json.EndArray().EndObject();
    };
    json.BeginObject().Key("model").String(model == 0 ? "independent" : "generator");
    side("least", summary.least, summary.leastPicks);
    side("most", summary.most, summary.mostPicks);
    // Both are given as positive percentages: a ratio of 1.25 at the top makes moreOften "25.00",
    // and 0.75 at the bottom makes lessOften "25.00".
    json.Key("moreOften").String(Decimal(100 * (RatioToUniform(summary.most, total) - 1), 2));
    json.Key("lessOften").String(Decimal(100 * (1 - RatioToUniform(summary.least, total)), 2));
    // The sum is compared as a Wide, before any rounding or conversion to text.
    json.Key("total").String(WideDecimal(summary.total)).Key("addsUp").Bool(summary.total == total);
    json.Key("mostNumber").Number(summary.mostNumber).Key("leastNumber").Number(summary.leastNumber);
    json.Key("numbers").BeginArray();
    // Starts at 1, so the excess of number v stands at position v - 1 of the array.
    for (int v = 1; v <= kNumberMax; ++v)
        json.String(Decimal(NumberExcess(summary, v), 4, true));
    json.EndArray();
    if (model == 0) {
        json.Key("buckets").BeginArray();
        for (std::int32_t n = kNumberMax; n > kNumberMax - kNumberCount; --n) {
            const BucketSplit split = SplitBuckets(n);
            json.BeginObject().Key("n").Number(n).Key("size").Number(split.size).Key("ks");
            Numbers(json, split.ks.data(), split.ks.size());
            json.Key("otherSize").Number(split.otherSize).Key("others").Number(split.others).EndObject();
        }
        json.EndArray();
    } else {
        const UniformityFit fit = FitToUniform(*figures);
        // Cast before the division, as whole-number division would lose the decimals.
        json.Key("uniform").String(Decimal(static_cast<long double>(kGeneratorTotal) / kPickCount, 2));
        json.Key("chiSquare").String(Decimal(fit.chiSquare, 1)).Key("distinct").String(Decimal(fit.distinct, 1));
        json.Key("freedom").Number(fit.freedom).Key("spread").String(Decimal(fit.spread, 0));
    }
    return Answer(json.EndObject());
}

EXPORT(tv_pick_odds) int tv_pick_odds(int model)
{
    // Read before the figures are looked up, so a bad pick is refused with 2 even while the
    // generator count is incomplete.
    const Parsed<NumberSet> wanted = ParsePick(Args[0]);
    if (!wanted.ok())
        return Refuse("pick", wanted.refusal);
    Wide total = 0;
    const std::vector<std::uint64_t>* figures = Figures(model, total);
    if (!figures)
        return NoAnswer();
    const std::vector<std::int32_t> numbers = NumbersOf(wanted.value);
    PickedNumbers picked;
    // picked has room for kNumberCount numbers and the copy doesn't check, so it relies on
    // ParsePick accepting full picks alone.
    std::copy(numbers.begin(), numbers.end(), picked);
    Json json;
    // PickIndex gives the pick's place in the table, the reverse of the PickFromIndex used in
    // tv_odds. The line ends on an open key, whose value the next call writes.
    Figure(json.BeginObject(), (*figures)[static_cast<std::size_t>(PickIndex(picked))], total).Key("pick");
    Numbers(json, picked, kNumberCount);
    return Answer(json.EndObject());
}

EXPORT(tv_numbers) int tv_numbers()
{
    // ParseNumbers rather than ParsePick, since a pick still being typed has too few numbers.
    const Parsed<NumberSet> numbers = ParseNumbers(Args[0]);
    if (!numbers.ok())
        return Refuse("pick", numbers.refusal);
    Json json;
    Numbers(json.BeginObject().Key("numbers"), numbers.value);
    return Answer(json.EndObject());
}

EXPORT(tv_refusal_kinds) int tv_refusal_kinds()
{
    Json json;
    json.BeginArray();
    // Value 0 is left out and kCount marks the end, so a new kind placed before kCount is listed
    // without a change here.
    for (int kind = 1; kind < static_cast<int>(Refused::kCount); ++kind)
        json.String(RefusalName(static_cast<Refused>(kind)));
    return Answer(json.EndArray());
}

EXPORT(tv_pick_count) int tv_pick_count()
{
    return kPickCount;
}

EXPORT(tv_generator_parts) int tv_generator_parts()
{
    return kGeneratorParts;
}

EXPORT(tv_generator_part) const std::uint64_t* tv_generator_part(int part)
{
    // Zeroed for each part, so that nothing of an earlier one is counted again. A part out of
    // range gives this table of zeros.
    PartBuffer.assign(kPickCount, 0);
    if (part >= 0 && part < kGeneratorParts)
        CountGeneratorPart(part, 1, PartBuffer.data());
    return PartBuffer.data();
}

EXPORT(tv_count_sample) void tv_count_sample()
{
    static std::vector<std::uint64_t> sample(kPickCount);
    CountPicksByFirstStep(0, std::uint64_t{1} << 15, 1, sample.data());
}

EXPORT(tv_generator_buffer) std::uint64_t* tv_generator_buffer()
{
    // Keeps whatever the buffer held before, so the page must overwrite all kPickCount words.
    PartBuffer.resize(kPickCount);
    return PartBuffer.data();
}

// For each part the page calls tv_generator_buffer, fills the table and then calls this. Parts may
// come in any order, but which ones came isn't recorded: one added twice would count as two.
EXPORT(tv_generator_add) int tv_generator_add()
{
    // Once the count is complete, further calls change nothing and return the same number. The
    // size test turns away a call made before there is a buffer.
    if (GeneratorPartsAdded < kGeneratorParts && PartBuffer.size() == kPickCount) {
        // Makes the table, all zeros, on the first part and changes nothing on later ones.
        GeneratorFigures.resize(kPickCount);
        for (int p = 0; p < kPickCount; ++p)
            GeneratorFigures[static_cast<std::size_t>(p)] += PartBuffer[static_cast<std::size_t>(p)];
        // Runs once, on the last part, and before Figures can hand the table out.
        if (++GeneratorPartsAdded == kGeneratorParts)
            CompleteGeneratorCounts(GeneratorFigures);
    }
    return GeneratorPartsAdded;
}
}
