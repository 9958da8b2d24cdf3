// libFuzzer target: see fuzz/entries.h for the layout of an input.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string problem = zm::fuzz::highScores(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_high_scores: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
