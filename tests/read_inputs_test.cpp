/*
 * Checks ReadStart and ReadSearch on text alone: which input is refused first and why, what a
 * backward window reports, and what accepted text turns into. The two tables compare the refusal's
 * kind and the refused input separately, since the right reason could still be pinned on the wrong
 * input. The accepted cases assert ok() first, so a refusal ends the test before the values are
 * compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "read_inputs.h"

namespace {

// Each front end refuses what this refuses, at the input it names: the first
// refused in the order start, draws for a replay; pick, from, to, draws, then
// the window for a search.
TEST(ReadInputs, TheFirstRefusalAndItsInput)
{
    // Rows with two bad inputs pin the order: 4294967296 is 2^32, one past the largest seed, and
    // is reported ahead of the zero count. 1000001 is one past kMostDraws.
    const struct {
        bool bySeed;
        const char* start;
        const char* draws;
        Input input;
        Refused kind;
    } starts[] = {
        {true, "x", "1", Input::kStart, Refused::kNotASeed},
        {true, "4294967296", "0", Input::kStart, Refused::kNotASeed},
        {true, "1", "0", Input::kDraws, Refused::kNotACount},
        {true, "1", "1000001", Input::kDraws, Refused::kNotACount},
        {false, "2016-12-31T23:59:60Z", "many", Input::kStart, Refused::kLeapSecond},
        {false, "-5", "1", Input::kStart, Refused::kNotATime},
        {false, "0", "", Input::kDraws, Refused::kNotACount},
    };
    for (const auto& c : starts) {
        const Inputs<Start> read = ReadStart(c.bySeed, c.start, c.draws);
        const std::string what = std::string(c.bySeed ? "seed '" : "time '") + c.start + "', draws '" + c.draws + "'";
        EXPECT_EQ(read.refusal.kind, c.kind) << what << ": " << RefusalName(read.refusal.kind);
        EXPECT_EQ(read.refused, c.input) << what;
    }

    // The first row is bad throughout, yet the pick is named. From the third row on, one more
    // input is mended each time, until only the window, 2 to 1, is left to refuse. 2100 is not a
    // leap year, so it has no 29 February.
    const struct {
        const char* pick;
        const char* from;
        const char* to;
        const char* draws;
        Input input;
        Refused kind;
    } searches[] = {
        {"3 8 9 11", "x", "y", "0", Input::kPick, Refused::kNotFiveNumbers},
        {"3 8 9 9 19", "0", "1", "1", Input::kPick, Refused::kNumberTwice},
        {"3 8 9 11 19", "x", "y", "0", Input::kFrom, Refused::kNotATime},
        {"3 8 9 11 19", "2", "2100-02-29T00:00:00Z", "0", Input::kTo, Refused::kNoSuchDay},
        {"3 8 9 11 19", "2", "1", "0", Input::kDraws, Refused::kNotACount},
        {"3 8 9 11 19", "2", "1", "1", Input::kWindow, Refused::kFromAfterTo},
    };
    for (const auto& c : searches) {
        const Inputs<Search> read = ReadSearch(c.pick, c.from, c.to, c.draws);
        const std::string what = std::string("pick '") + c.pick + "', from '" + c.from + "', to '" + c.to +
                                 "', draws '" + c.draws + "'";
        EXPECT_EQ(read.refusal.kind, c.kind) << what << ": " << RefusalName(read.refusal.kind);
        EXPECT_EQ(read.refused, c.input) << what;
    }
}

TEST(ReadInputs, WindowRefusalNamesBothEnds)
{
    // The window runs backward by one second; the refusal carries both ends as UTC text, from
    // first, though they were given as plain seconds.
    const Refusal why = ReadSearch("3 8 9 11 19", "1000000000", "999999999", "1").refusal;
    EXPECT_EQ(why.first, "2001-09-09T01:46:40Z");
    EXPECT_EQ(why.second, "2001-09-09T01:46:39Z");
}

TEST(ReadInputs, AcceptedValues)
{
    const Inputs<Start> bySeed = ReadStart(true, "0x3B9ACA00", "2");
    ASSERT_TRUE(bySeed.ok()) << RefusalName(bySeed.refusal.kind);
    EXPECT_EQ(bySeed.value.seed, 1000000000u);
    EXPECT_EQ(bySeed.value.draws, 2);

    // Past 2^32 seconds the seed wraps, as the program's does.
    const Inputs<Start> byTime = ReadStart(false, "2106-02-07T06:28:17Z", "１");
    ASSERT_TRUE(byTime.ok()) << RefusalName(byTime.refusal.kind);
    // 06:28:15 that day is 2^32 - 1, so two seconds later is 2^32 + 1. The second keeps its full
    // value while the seed keeps the low 32 bits, 1.
    EXPECT_EQ(byTime.value.second, 4294967297);
    EXPECT_EQ(byTime.value.seed, 1u);
    // The count was given as a full-width digit.
    EXPECT_EQ(byTime.value.draws, 1);

    // 10:46:40 at +09:00 is 01:46:40 UTC, second 1000000000, so both ends coincide: a window of
    // one second is accepted.
    const Inputs<Search> search = ReadSearch("19、11 9 8 3", "1000000000", "2001-09-09T10:46:40+09:00", "3");
    ASSERT_TRUE(search.ok()) << RefusalName(search.refusal.kind);
    const NumberSet wanted = NumberSet{1} << 3 | NumberSet{1} << 8 | NumberSet{1} << 9 | NumberSet{1} << 11 |
                             NumberSet{1} << 19;
    EXPECT_EQ(search.value.wanted, wanted);
    EXPECT_EQ(search.value.from, 1000000000);
    EXPECT_EQ(search.value.to, 1000000000);
    EXPECT_EQ(search.value.draws, 3);
}

}  // namespace
