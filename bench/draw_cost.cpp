// Runs DrawNumbers a given number of times, for counting its instructions under
// callgrind: `valgrind --tool=callgrind --toggle-collect='*DrawNumbers*' draw_cost N`.
#include <cstdio>
#include <cstdlib>

#include "draw.h"
#include "random.h"

int main(int argc, char** argv)
{
    const long draws = argc > 1 ? std::atol(argv[1]) : 100000;
    SeedRandom(1000000000);
    PickedNumbers picked;
    long sum = 0;
    for (long i = 0; i < draws; ++i) {
        DrawNumbers(picked);
        sum += picked[0];
    }
    std::printf("%ld draws, checksum %ld\n", draws, sum);
    return 0;
}
