// The soak: whole runs of the program under seeded keys, with the rules checked at every wait
// of play. The short form runs here in every build; scripts/soak.sh sets ZM_SOAK_TICKS for
// the long one, and ZM_SOAK_REPLAY to replay the keys of a failed run.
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

TEST(Soak, ShortRunsKeepTheRules) {
    GeneratorOptions options;
    options.games = 2;
    options.minBudget = 300;
    options.maxBudget = 1500;
    int64_t ticks = 0;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        RunResult r = soakRun(seed, options);
        ASSERT_EQ(r.failure, "");
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_EQ(r.games, 2);
        ticks += r.ticks;
    }
    EXPECT_GT(ticks, 2000);
}

TEST(Soak, AScriptReplaysItsRunExactly) {
    GeneratorOptions options;
    options.games = 2;
    options.minBudget = 200;
    options.maxBudget = 800;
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
}

// The long form: runs of several games each, seed after seed, until the ticks are played.
TEST(Soak, Full) {
    const int64_t target = envNumber("ZM_SOAK_TICKS", 0);
    if (target <= 0) GTEST_SKIP() << "set ZM_SOAK_TICKS (scripts/soak.sh) for the full soak";
    const uint64_t firstSeed = static_cast<uint64_t>(envNumber("ZM_SOAK_SEED", 1000));
    GeneratorOptions options;
    options.games = 4;
    int64_t ticks = 0;
    int games = 0, runs = 0, highest = 0;
    auto start = std::chrono::steady_clock::now();
    for (uint64_t seed = firstSeed; ticks < target; ++seed) {
        RunResult r = soakRun(seed, options);
        ASSERT_EQ(r.failure, "");
        ticks += r.ticks;
        games += r.games;
        highest = std::max(highest, r.highestLevel);
        ++runs;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %lld ticks, %d games in %d runs (seeds %llu..%llu), highest level %d, %.1f s\n",
                static_cast<long long>(ticks), games, runs, static_cast<unsigned long long>(firstSeed),
                static_cast<unsigned long long>(firstSeed + runs - 1), highest, seconds);
}

TEST(Soak, Replay) {
    const char* script = std::getenv("ZM_SOAK_REPLAY");
    if (!script || !*script) GTEST_SKIP() << "set ZM_SOAK_REPLAY to a script of a failed run";
    RunResult r = replayRun(script);
    EXPECT_EQ(r.failure, "");
    std::printf("replay: %lld ticks, %d games, highest level %d, status %d\n", static_cast<long long>(r.ticks), r.games,
                r.highestLevel, r.exitStatus);
}

}  // namespace
}  // namespace zm::soak
