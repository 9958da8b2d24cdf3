// libFuzzer target: see fuzz/entries.h for the layout of an input.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string problem = zm::fuzz::wire(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_wire: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
