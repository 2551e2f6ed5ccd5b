#ifndef TESSAVRO_TOOLS_ODDS_REPORT_H
#define TESSAVRO_TOOLS_ODDS_REPORT_H

// The --odds reports on stdout: a line in plain words, then the exact figures,
// or with csv one line per pick. Each returns false if the chances do not add
// up to 1, which would be a fault of this program.

#include <cstdint>
#include <vector>

// Taking the five values a draw uses as independent and uniform.
bool PrintIndependentOdds(bool csv);

// Counting over all 2^32 states the generator can hold when a draw starts;
// with progress, a running count on stderr.
bool PrintGeneratorOdds(bool csv, bool progress);

// The same report of counts already made (GeneratorCounts).
bool PrintGeneratorReport(const std::vector<std::uint64_t>& counts, bool csv);

#endif
