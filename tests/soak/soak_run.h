#pragma once
// One soak run: the whole program, from the title page to the quit, in a fresh temporary
// directory, driven by seeded keys or by a replayed script, with the rules checked at every
// wait of play and the high-score file checked after every table screen.
#include <cstdint>
#include <map>
#include <string>

#include "soak/key_generator.h"

namespace zm::soak {

struct RunResult {
    int64_t ticks = 0;
    int games = 0;
    int highestLevel = 0;
    int wraps = 0;
    int frightWraps = 0;                // wraps with a fright running across them
    int immuneWraps = 0;                // players' immunities running across a wrap
    std::map<int, int64_t> levelTicks;  // ticks played on each level
    int64_t fastestTicks = 0;           // ticks at gameSpeed 0
    int64_t slowestTicks = 0;           // ticks at gameSpeed 100
    int limitKeys = 0;                  // "+" typed at speed 0 and "-" at 100
    int exitStatus = -1;
    // Empty when every rule held; otherwise the broken rule, the seed, the tick and the
    // script file that replays the run.
    std::string failure;
};

// Where the key stream of a failed run is written: $ZM_SOAK_OUT or the temporary directory.
std::string failureDirectory();

// keepScript: a file to write the key stream to even when every rule held.
RunResult soakRun(uint64_t seed, const GeneratorOptions& options, const std::string& keepScript = {});
// Replays a script written by a failed run; the same checks, the same result.
RunResult replayRun(const std::string& scriptPath);

// The high-score file in the current directory as the rules allow it: whole records, at most
// ten, best first, names of ten characters, nothing else left in the directory.
std::string checkScoreDirectory();

}  // namespace zm::soak
