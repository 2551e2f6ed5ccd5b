#ifndef TESSAVRO_CLI_REFUSAL_WORDS_H
#define TESSAVRO_CLI_REFUSAL_WORDS_H

#include <string>

#include "parse.h"

// The command line's words for a refusal: "not a count from 1 to 1000000".
std::string RefusalWords(const Refusal& refusal);

#endif
