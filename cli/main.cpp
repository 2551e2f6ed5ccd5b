// tessavro-picks: replays the picks the program shows for a given start, finds
// the starts that show a given pick, and works out the exact chance of every
// pick. This file is the command line and its words; the work is the library's.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "calendar.h"
#include "draw.h"
#include "find.h"
#include "found_line.h"
#include "odds.h"
#include "odds_report.h"
#include "parse.h"
#include "refusal_words.h"
#include "replay.h"
#include "share_out.h"

namespace {

// The most threads --threads takes: more than most machines have cores.
constexpr int kMostThreads = 64;

// One plain string, printed with fputs and not as a format. Its limits are typed out by hand: the
// 1..64 of --threads repeats kMostThreads, so the two have to change together.
const char kUsage[] =
    "usage: tessavro-picks (--seed S | --time T) [--draws N] [--verbose]\n"
    "       tessavro-picks --find PICK --from T1 --to T2 [--draws N] [--verbose] [--threads N]\n"
    "       tessavro-picks --odds [--generator [--threads N]] [--csv]\n"
    "       tessavro-picks -h | --help | --version\n"
    "Prints the picks the program shows for one start: the pick on opening,\n"
    "then one line per press of the button, N lines in all (default 1).\n"
    "  --seed S     the generator's seed, 0..4294967295, decimal or 0x hex\n"
    "  --time T     the clock at start; the seed is T in seconds since 1970,\n"
    "               modulo 2^32, as the program takes it. T is one of\n"
    "                 1000000000                  seconds since 1970\n"
    "                 2001-09-09T01:46:40Z        UTC (Z or z)\n"
    "                 2001-09-09T10:46:40+09:00   with its offset from UTC:\n"
    "                                             +09:00, +0900 or +09\n"
    "                 2001-09-09T10:46:40         local time, in the time zone\n"
    "                                             TZ names (the machine's if unset)\n"
    "               with t or a space allowed for the T; or as\n"
    "                 2001/9/9 10:46:40           month, day and hour in 1 or 2 digits\n"
    "                 2001年9月9日 10時46分40秒   or 10時46分, 10時, 10:46:40\n"
    "                 2001年9月9日(日) 10:46:40   with the date's weekday\n"
    "               each with Z or an offset, or neither; the seconds may be left\n"
    "               out, and digits and signs typed in full width are read too.\n"
    "               From 1970 to 9999. Leap seconds (:60), and local times that the\n"
    "               clocks skip or show twice when they change, are refused.\n"
    "  --draws N    how many picks, 1..1000000\n"
    "  --verbose    also say on stderr which second and seed were used\n"
    "With --find, every start second from T1 to T2, both included, whose pick\n"
    "on opening is PICK: one line each, the second in UTC and in local time.\n"
    "  --find PICK  five different numbers from 1 to 31 in any order, apart by\n"
    "               spaces or commas: \"3 8 9 11 19\"\n"
    "  --from T1, --to T2   times as for --time\n"
    "  --draws N    look at the first N picks of each start instead, and say\n"
    "               after which press of the button (0: the pick on opening)\n"
    "  --threads N  search on N threads, 1..64 (default: one for each core\n"
    "               the tool may run on); a search of more than a second says\n"
    "               how far it is on stderr when that is a terminal\n"
    "Or, with --odds, the exact chance of every pick, worked out, not sampled:\n"
    "  --odds       taking the five values a draw uses as independent and uniform\n"
    "  --generator  instead counting over all 2^32 states the generator can hold\n"
    "               when a draw starts (some seconds, on every core, or on\n"
    "               --threads N)\n"
    "  --csv        one line per pick, all 169911, instead of the summary\n"
    "Refused input: status 2 and one line on stderr. A failed write: status 1.\n";

// Flushes stdout; a write that failed, now or before, ends with status 1.
int Finish(int status)
{
    // Output is buffered, so a full disk may show only at this flush; it has to come before
    // ferror, which also remembers writes that failed earlier. errno speaks for the flush alone.
    // After an earlier failure later calls may have overwritten it, so then the message gives no
    // reason.
    const bool flushFailed = std::fflush(stdout) != 0;
    if (flushFailed || std::ferror(stdout)) {
        std::fprintf(stderr, "tessavro-picks: cannot write the output%s%s\n", flushFailed ? ": " : "",
                     flushFailed ? std::strerror(errno) : "");
        return 1;
    }
    return status;
}

// Puts the reason on stderr and returns 2, so that a caller can end with "return Refuse(...)".
int Refuse(const std::string& why)
{
    // A refusal quotes what it was given, which may hold any byte: control characters
    // are written as \xNN, so that the complaint stays one line.
    std::string line;
    for (const char c : why) {
        const unsigned byte = static_cast<unsigned char>(c);
        // A newline in an argument comes out as the four characters \x0A. Bytes from 0x80 up pass
        // unchanged, so UTF-8 text such as 年 is quoted as it was typed.
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    // The line goes in as an argument, never as the format: a % the user typed must not be read as
    // a conversion.
    std::fprintf(stderr, "tessavro-picks: %s (try --help)\n", line.c_str());
    return 2;
}

struct Option {
    const char* name;
    // True if the option takes the argument after it as its value, false for a flag.
    bool valued;
};

const Option kOptions[] = {{"--seed", true},  {"--time", true},       {"--draws", true}, {"--find", true},
                           {"--from", true},  {"--to", true},         {"--odds", false}, {"--generator", false},
                           {"--csv", false}, {"--verbose", false},  {"--threads", true}};

// The options given, each with its value (empty for a flag).
using Given = std::map<std::string, std::string>;

// Reads the command line into given; returns why it is refused, or nothing.
std::string ReadOptions(int argc, char** argv, Given& given)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // The whole argument has to match a name: "--seed=5" is an unknown option, since a value
        // is its own argument.
        const Option* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                            [&](const Option& known) { return name == known.name; });
        if (option == std::end(kOptions))
            return "unknown option: '" + name + "'";
        // Without this check the later value would silently replace the earlier one.
        if (given.count(name) != 0)
            return name + " given twice";
        if (option->valued && i + 1 >= argc)
            return "missing value for " + name;
        // The next argument is taken as the value whatever it looks like: in "--seed --verbose"
        // the seed's value is "--verbose" and no flag is set. The ++i also keeps the loop from
        // reading the value as an option.
        given[name] = option->valued ? argv[++i] : "";
    }
    return "";
}

// The first of names that was given, or nullptr.
const char* FirstGiven(const Given& given, std::initializer_list<const char*> names)
{
    // When several were given, the order of names decides which one the refusal mentions, not the
    // order on the command line.
    for (const char* name : names) {
        if (given.count(name) != 0)
            return name;
    }
    return nullptr;
}

// Replay hands over the picks one at a time and each becomes a line, so no list of them is kept
// here. Write errors are not looked at per line; Finish finds them at the end.
int PrintReplay(std::uint32_t seed, int draws)
{
    Replay(seed, draws, [](const PickedNumbers& picked) {
        std::printf("%d %d %d %d %d\n", picked[0], picked[1], picked[2], picked[3], picked[4]);
    });
    return Finish(0);
}

// How far a search is, on stderr when that is a terminal and the search has
// gone on for a second: written over in place, and taken away before found
// lines are written, which may go to the same terminal, and at the end.
class SearchMeter {
public:
    void Tell(std::int64_t done, std::int64_t total)
    {
        // The terminal is asked about first, so a redirected stderr costs no look at the clock.
        if (!terminal_ || std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1))
            return;
        // Reckoned in double, so 100 times a large count cannot overflow, and cut to a whole
        // number: 2 of 3 shows 66.
        const int percent = static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total));
        // Rewrites the line only when the number on it changes, however often the search reports.
        if (percent == shown_)
            return;
        Clear();
        // fprintf returns the characters written, the \r included, so width_ is one more than what
        // is visible and Clear blanks the whole text. A failed write returns a negative number,
        // which counts as nothing showing.
        width_ = std::fprintf(stderr, "\rsearching: %3d %%", percent);
        shown_ = percent;
    }

    void Clear()
    {
        if (width_ > 0)
            std::fprintf(stderr, "\r%*s\r", width_, "");
        width_ = 0;
        // No percentage equals -1, so the next Tell draws the meter again even if the number has
        // not moved since.
        shown_ = -1;
    }

    bool Showing() const { return width_ > 0; }

private:
    bool terminal_ = isatty(STDERR_FILENO) == 1;
    // The second of grace runs from the making of the object, so a meter is made right before its
    // search.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int width_ = 0;
    int shown_ = -1;
};

// Searches from..to, both ends included, prints a line per start found and returns the exit
// status. What verbose adds goes to stderr, so stdout holds nothing but found lines.
int Find(NumberSet wanted, std::int64_t from, std::int64_t to, int draws, bool showPress, bool verbose, int threads)
{
    if (verbose) {
        std::string numbers;
        for (const std::int32_t number : NumbersOf(wanted))
            numbers += (numbers.empty() ? "" : " ") + std::to_string(number);
        const std::string which = draws == 1 ? "the pick on opening" : "the first " + std::to_string(draws) + " picks";
        std::fprintf(stderr, "tessavro-picks: looking for %s in %s of every start from %s to %s\n", numbers.c_str(),
                     which.c_str(), UtcIso(from).c_str(), UtcIso(to).c_str());
    }
    // The lines of each span are made on its thread, in a slot of their own,
    // and written here in order. A cache line each: threads writing next to
    // each other slowed each other down.
    struct alignas(64) Slot {
        // Finished lines, each with its newline, waiting to be written in one go.
        std::string text;
        long long lines = 0;
    };
    std::vector<Slot> slots(static_cast<std::size_t>(InOrderSlots(threads)));
    long long hits = 0;
    SearchMeter meter;
    FindStartsInParts(
        wanted, from, to, draws, threads,
        [&](int slot, std::int64_t second, int press) {
            char line[kLineRoom];
            Slot& mine = slots[static_cast<std::size_t>(slot)];
            // PutFoundLine ends the line with a newline but no null, so its returned length is
            // what tells append how much to take.
            mine.text.append(line, static_cast<std::size_t>(PutFoundLine(line, second, press, showPress)));
            ++mine.lines;
        },
        [&](int slot) {
            Slot& done = slots[static_cast<std::size_t>(slot)];
            // A span without a hit leaves the meter alone, so it does not flicker.
            if (done.lines == 0)
                return;
            // Asked before Clear, which resets the width that Showing looks at.
            const bool shown = meter.Showing();
            meter.Clear();
            std::fwrite(done.text.data(), 1, done.text.size(), stdout);
            // If the meter was on the terminal it will be drawn again soon. Lines still in
            // stdout's buffer would then come out later, in the middle of it, so they are pushed
            // out now.
            if (shown)
                std::fflush(stdout);
            // Added up here per span, not in the callback that finds the starts, since that one
            // runs on several threads and hits is a plain number.
            hits += done.lines;
            // The slot serves a later span too: text or a count left in it would be written and
            // counted twice.
            done.text.clear();
            done.lines = 0;
        },
        [&](std::int64_t done, std::int64_t total) {
            // The last report takes the meter away, so nothing of it stays on the terminal.
            if (done == total)
                meter.Clear();
            else
                meter.Tell(done, total);
        });
    if (verbose) {
        // Both ends count: a window with from equal to to is one second.
        const long long seconds = static_cast<long long>(to - from) + 1;
        std::fprintf(stderr, "tessavro-picks: %lld found among %lld seconds\n", hits, seconds);
    }
    return Finish(0);
}

// The odds report, on stdout; false if its chances do not add up to 1.
bool PrintOdds(bool generator, bool csv, int threads)
{
    OddsReport report;
    if (generator) {
        // Stays empty when stderr is no terminal, so that no \r lines end up in a log.
        std::function<void(int, int)> progress;
        if (isatty(STDERR_FILENO) == 1) {
            // Written over in place, and cleared at the end.
            progress = [](int done, int parts) {
                // The width comes from the same print that the last call blanks out, so nothing
                // has to be remembered between calls. The percentage is cut: 3 of 8 parts shows
                // 37.
                const int width =
                    std::fprintf(stderr, "\rcounting all 2^32 generator states: %3d %%", 100 * done / parts);
                if (done == parts)
                    std::fprintf(stderr, "\r%*s\r", width, "");
            };
        }
        report = GeneratorOddsReport(GeneratorCounts(threads, progress), csv);
    } else {
        report = IndependentOddsReport(csv);
    }
    // Written even if the chances do not add up; the caller turns the false into a message and
    // status 1.
    std::fwrite(report.text.data(), 1, report.text.size(), stdout);
    return report.addsUp;
}

}  // namespace

int main(int argc, char** argv)
{
    // Looked for before the options are read, so help is given even next to an unknown option, or
    // where a value would stand, as in "--find -h".
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return Finish(0);
        }
    }
    // A loop of its own after the one for help, so "--version --help" prints the help.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tessavro-picks %s\n", TESSAVRO_VERSION);
            return Finish(0);
        }
    }

    Given given;
    const std::string refused = ReadOptions(argc, argv, given);
    if (!refused.empty())
        return Refuse(refused);
    // Asks with count because given[name] adds a missing name, which would then pass as given. For
    // the same reason given[...] is used below only for options known to be there.
    const auto has = [&](const char* name) { return given.count(name) != 0; };
    // Each value is read where it is used; a refusal quotes it.
    const auto refuseValue = [&](const char* name, const Refusal& why) {
        return Refuse(std::string(name) + " '" + given[name] + "': " + RefusalWords(why));
    };

    // From here on --generator implies --odds, which the next check relies on when it asks for
    // --generator alone.
    if ((has("--generator") || has("--csv")) && !has("--odds"))
        return Refuse("--generator and --csv go with --odds");
    if (has("--threads") && !has("--find") && !has("--generator"))
        return Refuse("--threads goes with --find or --odds --generator");
    // The limit of kMostThreads is applied to a number the user gives; this default is not held
    // against it.
    int threads = PartsAtOnce();
    if (has("--threads")) {
        const Parsed<int> parsed = ParseCount(given["--threads"], 1, kMostThreads);
        if (!parsed.ok())
            return refuseValue("--threads", parsed.refusal);
        threads = parsed.value;
    }
    // This branch always returns, so everything below it runs without --odds.
    if (has("--odds")) {
        if (const char* other = FirstGiven(given, {"--seed", "--time", "--draws", "--find", "--from", "--to", "--verbose"}))
            return Refuse(std::string("--odds takes no ") + other);
        if (!PrintOdds(has("--generator"), has("--csv"), threads)) {
            std::fprintf(stderr, "tessavro-picks: the chances do not add up to 1\n");
            return 1;
        }
        return Finish(0);
    }

    // One pick is the pick on opening. The count is read ahead of the checks on --find, --seed and
    // --time, so a bad --draws is refused before a missing --seed.
    int draws = 1;
    if (has("--draws")) {
        const Parsed<int> parsed = ParseCount(given["--draws"], 1, kMostDraws);
        if (!parsed.ok())
            return refuseValue("--draws", parsed.refusal);
        draws = parsed.value;
    }
    const bool verbose = has("--verbose");

    if (has("--find")) {
        if (const char* other = FirstGiven(given, {"--seed", "--time"}))
            return Refuse(std::string("--find takes no ") + other + ": it looks from --from to --to");
        if (!has("--from") || !has("--to"))
            return Refuse("--find wants --from and --to");
        // The values are read one after another and the first bad one ends the run, so a refusal
        // names a single option.
        const Parsed<NumberSet> wanted = ParsePick(given["--find"]);
        if (!wanted.ok())
            return refuseValue("--find", wanted.refusal);
        const Parsed<std::int64_t> from = ParseTime(given["--from"]);
        if (!from.ok())
            return refuseValue("--from", from.refusal);
        const Parsed<std::int64_t> to = ParseTime(given["--to"]);
        if (!to.ok())
            return refuseValue("--to", to.refusal);
        // Compares the two ends, so it needs both times read. It concerns two values, so its words
        // name both options themselves and refuseValue is not used.
        if (const Refusal why = WindowRefusal(from.value, to.value); why.kind != Refused::kNothing)
            return Refuse(RefusalWords(why));
        // showPress follows whether --draws was given, not its value: "--draws 1" still adds "
        // press " and the number to each line.
        return Find(wanted.value, from.value, to.value, draws, has("--draws"), verbose, threads);
    }
    // Every use of --find has returned by now, so a window given here has no search to belong to.
    if (const char* window = FirstGiven(given, {"--from", "--to"}))
        return Refuse(std::string(window) + " goes with --find");
    if (has("--seed") && has("--time"))
        return Refuse("give one --seed or --time, not both");
    // After these two checks exactly one of --seed and --time is there, which the else below
    // counts on.
    if (!has("--seed") && !has("--time"))
        return Refuse("give --seed S, --time T, --find or --odds");

    std::uint32_t seed = 0;
    if (has("--seed")) {
        const Parsed<std::uint32_t> parsed = ParseSeed(given["--seed"]);
        if (!parsed.ok())
            return refuseValue("--seed", parsed.refusal);
        seed = parsed.value;
        if (verbose)
            std::fprintf(stderr, "tessavro-picks: seed %u (0x%08X)\n", seed, seed);
    } else {
        const Parsed<std::int64_t> start = ParseTime(given["--time"]);
        if (!start.ok())
            return refuseValue("--time", start.refusal);
        // The cast keeps the low 32 bits, as the program does with its clock. Second 4294967296,
        // which is 2106-02-07T06:28:16Z, gives seed 0 and so the same picks as second 0.
        seed = static_cast<std::uint32_t>(start.value);
        if (verbose) {
            std::fprintf(stderr, "tessavro-picks: start %s (%s), %lld seconds since 1970, seed %u (0x%08X)\n",
                         UtcIso(start.value).c_str(), LocalIso(start.value).c_str(),
                         static_cast<long long>(start.value), seed, seed);
        }
    }
    return PrintReplay(seed, draws);
}
