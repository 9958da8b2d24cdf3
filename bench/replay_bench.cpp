// A whole game replayed headless, from the title page to GAME OVER and its tune: how much of
// the game's own time passes per second of wall time. The script chooses colour, starts, and
// has both players steer a few times a second until the game is over; the virtual clock moves
// only by the game's delays, so the ratio is what a replay, a test or a soak run gains.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "game/game.h"
#include "game/game_loop.h"
#include "game/level_setup.h"
#include "game/maze_grid.h"
#include "platform/headless/headless_platform.h"
#include "shell/colours.h"
#include "shell/main_flow.h"
#include "shell/title_screen.h"

namespace {

constexpr double kBudgetRatio = 5000.0;
constexpr int kKeyEveryMs = 150;
constexpr int kScriptMinutes = 60;  // far more than a game of two players who steer at random

std::string gameScript() {
    std::string text =
        "# colour play, start, then both players steer until the game is over\n0 keys c\n100 keys <space>\n";
    const char* p1 = "esfc";
    const char* p2 = "8462";
    uint32_t seed = 7;
    for (int ms = 200; ms < kScriptMinutes * 60000; ms += kKeyEveryMs) {
        seed = seed * 1103515245u + 12345u;
        text += std::to_string(ms) + " keys " + p1[(seed >> 16) % 4] + p2[(seed >> 20) % 4] + "\n";
    }
    return text;
}

// The main flow up to the end of the first game; the rest (the table, the prompt) waits for keys.
void playOneGame(zm::Game& game) {
    zm::GameState& s = game.state;
    s.soundOn = true;
    zm::showTitleScreen(game);
    zm::setupColours(game);
    zm::initMazeGrid(game);
    s.hiScore = 0;
    zm::waitForStart(game);
    s.gameOver = false;
    zm::resetGame(game);
    zm::setupLevel(game);
    zm::runGame(game);
}

struct Result {
    double virtualMs = 0;
    double wallMs = 0;
};

Result& lastResult() {
    static Result r;
    return r;
}

void BM_WholeGameHeadless(benchmark::State& st) {
    const zm::Script script = zm::parseScript(gameScript(), "whole game");
    double virtualMs = 0, wallMs = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto platform = std::make_unique<zm::HeadlessPlatform>(script, zm::HeadlessHooks{});
        auto game = std::make_unique<zm::Game>(*platform);
        st.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        try {
            playOneGame(*game);
        } catch (const zm::ProgramExit& e) {
            st.SkipWithError(("the game ended before GAME OVER, status " + std::to_string(e.status)).c_str());
            return;
        }
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        virtualMs += static_cast<double>(platform->now());
        st.PauseTiming();
        game.reset();
        platform.reset();
        st.ResumeTiming();
    }
    st.counters["virtual_s"] = virtualMs / 1000.0 / static_cast<double>(st.iterations());
    st.counters["times_real_time"] = virtualMs / wallMs;
    lastResult() = {virtualMs, wallMs};
}

}  // namespace

BENCHMARK(BM_WholeGameHeadless)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Result& r = lastResult();
    if (r.wallMs > 0) {
        double ratio = r.virtualMs / r.wallMs;
        std::printf("whole game headless: %.0f times faster than real time; budget >= %.0f: %s (%.2f of budget)\n",
                    ratio, kBudgetRatio, ratio >= kBudgetRatio ? "PASS" : "FAIL", ratio / kBudgetRatio);
    }
    return 0;
}
