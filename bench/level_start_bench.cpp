// The whole redraw at a level start: mode switch, walls, top band, dots, life icons, players
// and ghosts, READY!! and the dots it covered. Sound off and delays free, so only the drawing
// and the set-up are timed; the player sees this at once, then the 3-second pause.
#include <benchmark/benchmark.h>
#include <memory>

#include "bench_play.h"

namespace {

using zm::bench::BenchPlatform;

void levelStart(benchmark::State& st, char colourKey, uint16_t previousLevel) {
    BenchPlatform platform;
    auto game = std::make_unique<zm::Game>(platform);
    zm::GameState& s = game->state;
    s.lastKey = static_cast<uint8_t>(colourKey);
    zm::setupColours(*game);
    zm::initMazeGrid(*game);
    zm::resetGame(*game);
    s.soundOn = false;
    s.gameSpeed = 54;
    for (auto _ : st) {
        s.level = previousLevel;
        zm::setupLevel(*game);
        benchmark::DoNotOptimize(platform.framebuffer().pixels.data());
    }
}

void BM_LevelStartColour(benchmark::State& st) { levelStart(st, 'c', 0); }
void BM_LevelStartMono(benchmark::State& st) { levelStart(st, 'm', 0); }
// Level 10 and on draw their fright lengths at random and show the late bonus bands.
void BM_LevelStartLate(benchmark::State& st) { levelStart(st, 'c', 11); }

}  // namespace

BENCHMARK(BM_LevelStartColour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelStartMono)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelStartLate)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
