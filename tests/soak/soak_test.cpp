// The soak: whole runs of the program under seeded keys, with the rules checked at every wait
// of play. The short form runs here in every build; scripts/soak.sh sets ZM_SOAK_TICKS for
// the long one (and ZM_SOAK_HOLD for the one that holds a level across the counter's wraps),
// and ZM_SOAK_REPLAY to replay the keys of a failed run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "soak/soak_run.h"

namespace zm::soak {
namespace {

int64_t envNumber(const char* name, int64_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoll(value, nullptr, 10) : fallback;
}

// The levels of a run as "1-20" with the ticks of the first and the last.
std::string levelSpread(const std::map<int, int64_t>& levelTicks) {
    if (levelTicks.empty()) return "none";
    return std::to_string(levelTicks.begin()->first) + "-" + std::to_string(levelTicks.rbegin()->first);
}

void report(const char* form, uint64_t seed, const RunResult& r) {
    std::printf(
        "%s seed %llu: %lld ticks, %d games, levels %s, %d wraps (%d with a fright across, %d immunities "
        "across), %lld ticks at speed 0 and %lld at 100, %d keys past the speed limits, status %d\n",
        form, static_cast<unsigned long long>(seed), static_cast<long long>(r.ticks), r.games,
        levelSpread(r.levelTicks).c_str(), r.wraps, r.frightWraps, r.immuneWraps,
        static_cast<long long>(r.fastestTicks), static_cast<long long>(r.slowestTicks), r.limitKeys, r.exitStatus);
    std::fflush(stdout);
}

// The short form: a game that clears two levels and one steered at random, in a few seconds
// even under the sanitizers; a shorter look ahead does for clearing levels.
TEST(Soak, ShortRunsClearLevelsAndKeepTheRules) {
    GeneratorOptions options;
    options.games = 2;
    options.minLevel = 2;
    options.maxLevel = 2;
    options.wanderPerThousand = 500;
    options.minBudget = 300;
    options.maxBudget = 1500;
    options.planner = {.lookaheadTicks = 64, .replanAfterTicks = 16, .maxTries = 24};
    int highest = 0;
    for (uint64_t seed = 1; seed <= 2; ++seed) {
        RunResult r = soakRun(seed, options);
        ASSERT_EQ(r.failure, "");
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_EQ(r.games, 2);
        highest = std::max(highest, r.highestLevel);
        report("short", seed, r);
    }
    EXPECT_GE(highest, 3);
}

TEST(Soak, AScriptReplaysItsRunExactly) {
    GeneratorOptions options;
    options.games = 2;
    options.maxLevel = 1;
    options.minBudget = 200;
    options.maxBudget = 800;
    options.planner = {.lookaheadTicks = 64, .replanAfterTicks = 16, .maxTries = 24};
    std::string script = (std::filesystem::temp_directory_path() / "zm-soak-replay-test.script").string();
    RunResult first = soakRun(77, options, script);
    ASSERT_EQ(first.failure, "");
    RunResult again = replayRun(script);
    std::remove(script.c_str());
    EXPECT_EQ(again.failure, "");
    EXPECT_EQ(again.exitStatus, first.exitStatus);
    EXPECT_EQ(again.ticks, first.ticks);
    EXPECT_EQ(again.games, first.games);
    EXPECT_EQ(again.highestLevel, first.highestLevel);
    EXPECT_EQ(again.levelTicks, first.levelTicks);
}

// The long form: runs of several games each, seed after seed, until the ticks are played.
// With ZM_SOAK_HOLD=L the first game of each run holds level L across two wraps.
TEST(Soak, Full) {
    const int64_t target = envNumber("ZM_SOAK_TICKS", 0);
    if (target <= 0) GTEST_SKIP() << "set ZM_SOAK_TICKS (scripts/soak.sh) for the full soak";
    const uint64_t firstSeed = static_cast<uint64_t>(envNumber("ZM_SOAK_SEED", 1000));
    GeneratorOptions options;
    options.games = static_cast<int>(envNumber("ZM_SOAK_GAMES", 4));
    options.holdLevel = static_cast<int>(envNumber("ZM_SOAK_HOLD", 0));
    options.maxLevel = static_cast<int>(envNumber("ZM_SOAK_LEVELS", 22));
    const char* form = options.holdLevel > 0 ? "wrap" : "levels";
    int64_t ticks = 0;
    int games = 0, runs = 0, highest = 0, wraps = 0;
    std::map<int, int64_t> levelTicks;
    auto start = std::chrono::steady_clock::now();
    for (uint64_t seed = firstSeed; ticks < target; ++seed) {
        RunResult r = soakRun(seed, options);
        report(form, seed, r);
        ASSERT_EQ(r.failure, "");
        ticks += r.ticks;
        games += r.games;
        wraps += r.wraps;
        highest = std::max(highest, r.highestLevel);
        for (auto [level, n] : r.levelTicks) levelTicks[level] += n;
        ++runs;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %lld ticks, %d games in %d runs (seeds %llu..%llu), levels %s, highest %d, %d wraps, %.1f s\n",
                form, static_cast<long long>(ticks), games, runs, static_cast<unsigned long long>(firstSeed),
                static_cast<unsigned long long>(firstSeed + runs - 1), levelSpread(levelTicks).c_str(), highest, wraps,
                seconds);
    std::printf("%s: ticks by level:", form);
    for (auto [level, n] : levelTicks) std::printf(" %d:%lld", level, static_cast<long long>(n));
    std::printf("\n");
}

TEST(Soak, Replay) {
    const char* script = std::getenv("ZM_SOAK_REPLAY");
    if (!script || !*script) GTEST_SKIP() << "set ZM_SOAK_REPLAY to a script of a failed run";
    RunResult r = replayRun(script);
    EXPECT_EQ(r.failure, "");
    report("replay", 0, r);
}

}  // namespace
}  // namespace zm::soak
