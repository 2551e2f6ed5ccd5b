#ifndef TESSAVRO_CLI_ODDS_REPORT_H
#define TESSAVRO_CLI_ODDS_REPORT_H

// The --odds reports, as the tool prints them: a line in plain words, then the
// exact figures, or with csv one line per pick. The page shows them too.

#include <cstdint>
#include <string>
#include <vector>

struct OddsReport {
    std::string text;
    bool addsUp = true;  // false if the chances do not add up to 1: a fault of this program
};

// Taking the five values a draw uses as independent and uniform.
OddsReport IndependentOddsReport(bool csv);

// Over all 2^32 states the generator can hold when a draw starts, from their
// counts (GeneratorCounts).
OddsReport GeneratorOddsReport(const std::vector<std::uint64_t>& counts, bool csv);

#endif
