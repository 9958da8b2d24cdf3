// One tick of play with every figure moving: level 1, both players steering, all four ghosts
// out of the house. The tick's delay costs nothing here, so what is timed is the tick's own
// work, drawing included, which the real tick adds on top of its delay.
//
// Beside it, the floors it and a whole headless game are judged against on the same machine
// in the same run: 1,000 masked paints of a byte column done as plainly as they can be, and
// the speed calibration's loop with a speaker that does nothing.
//
// Each tick (each round of paints, each calibration) is timed on its own: the medians are the
// figures, the 99th percentile shows the rare ticks that eat a pill or lose a life.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_play.h"
#include "shell/calibration.h"

namespace {

using zm::bench::BenchPlatform;
using zm::bench::Snapshot;
using zm::bench::Spread;
using zm::bench::Steering;

constexpr double kGoalTickToFloor = 1.5;
// Ticks played from the snapshot before going back to it: long enough for the ghosts to
// turn and the players to eat, short enough that the level stays what it was.
constexpr int kStretch = 256;

Spread& lastTick() {
    static Spread spread;
    return spread;
}
Spread& lastFloor() {
    static Spread spread;
    return spread;
}

// Times body() once per iteration and leaves the spread of those times in the counters.
template <class Body>
Spread timeEach(benchmark::State& st, Body&& body) {
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        body();
        auto t1 = std::chrono::steady_clock::now();
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    Spread spread = zm::bench::spreadOf(std::move(micros));
    st.counters["median_us"] = spread.median;
    st.counters["p99_us"] = spread.p99;
    st.counters["max_us"] = spread.max;
    return spread;
}

// One paint of the floor: where its eight pixels start, and which of them take the colour
// (one byte 0xFF per pixel that does).
struct FloorPaint {
    uint32_t pixel;
    uint64_t select;
};

// 1,000 paints in blocks of 2 byte columns by 10 rows, as figures stand, at fixed random
// places on the surface, with fixed random masks of at least one pixel.
std::vector<FloorPaint> floorPaints() {
    constexpr int kBlocks = 50, kRows = 10, kColumns = 2;
    std::vector<FloorPaint> paints;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int b = 0; b < kBlocks; ++b) {
        const uint32_t top = next() % (zm::kScreenHeight - kRows);
        const uint32_t left = next() % (zm::kScreenWidth / 8 - kColumns);
        for (uint32_t r = 0; r < kRows; ++r) {
            for (uint32_t c = 0; c < kColumns; ++c) {
                const uint32_t mask = next() % 255 + 1;
                uint64_t select = 0;
                for (int i = 0; i < 8; ++i) {
                    if (mask & (0x80u >> i)) select |= uint64_t{0xFF} << (8 * i);
                }
                paints.push_back({((top + r) * (zm::kScreenWidth / 8) + left + c) * 8, select});
            }
        }
    }
    return paints;
}

// The floor of a tick: 1,000 byte columns read, given the colour where the mask says and
// written back, the places and masks worked out beforehand.
void BM_PaintFloor(benchmark::State& st) {
    const std::vector<FloorPaint> paints = floorPaints();
    auto screen = std::make_unique<zm::Framebuffer>();
    uint8_t* pixels = screen->pixels.data();
    uint64_t colour = 1;
    lastFloor() = timeEach(st, [&] {
        const uint64_t fill = 0x0101010101010101ull * colour;
        for (const FloorPaint& p : paints) {
            uint64_t now;
            std::memcpy(&now, pixels + p.pixel, 8);
            now = (now & ~p.select) | (fill & p.select);
            std::memcpy(pixels + p.pixel, &now, 8);
        }
        benchmark::ClobberMemory();
        colour = (colour + 1) & 15;
    });
}

// The speed calibration's loop (200,000 speaker requests) with a speaker that does nothing:
// the part of a headless game's floor that the game's own rules ask for besides its ticks.
void BM_CalibrationLoop(benchmark::State& st) {
    BenchPlatform platform;
    auto game = std::make_unique<zm::Game>(platform);
    timeEach(st, [&] {
        zm::calibrateSpeed(*game);
        benchmark::DoNotOptimize(game->state.gameSpeed);
    });
}

void BM_PlayTick(benchmark::State& st) {
    BenchPlatform platform;
    auto game = std::make_unique<zm::Game>(platform);
    Steering steering;
    zm::bench::playIntoTheLevel(*game, platform, steering);
    const Snapshot snapshot = Snapshot::take(*game, platform);
    const Steering snapshotSteering = steering;

    std::vector<double> micros;
    micros.reserve(1 << 20);
    int played = 0;
    for (auto _ : st) {
        if (played == kStretch) {
            st.PauseTiming();
            snapshot.restore(*game, platform);
            steering = snapshotSteering;
            played = 0;
            st.ResumeTiming();
        }
        steering.onTick(platform);
        auto t0 = std::chrono::steady_clock::now();
        zm::runTick(*game);
        auto t1 = std::chrono::steady_clock::now();
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++played;
    }
    Spread spread = zm::bench::spreadOf(std::move(micros));
    st.counters["median_us"] = spread.median;
    st.counters["p99_us"] = spread.p99;
    st.counters["max_us"] = spread.max;
    lastTick() = spread;
}

}  // namespace

BENCHMARK(BM_PaintFloor)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PlayTick)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CalibrationLoop)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Spread& tick = lastTick();
    const Spread& floor = lastFloor();
    if (tick.median > 0 && floor.median > 0) {
        const double ratio = tick.median / floor.median;
        std::printf(
            "tick of play: median %.2f us, 99th percentile %.2f us, max %.1f us; floor (1,000 masked byte-column "
            "paints): median %.2f us; tick / floor %.2f, goal <= %.1f: %s\n",
            tick.median, tick.p99, tick.max, floor.median, ratio, kGoalTickToFloor,
            ratio <= kGoalTickToFloor ? "PASS" : "FAIL");
    }
    return 0;
}
