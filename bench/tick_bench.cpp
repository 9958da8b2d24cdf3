// One tick of play with every figure moving: level 1, both players steering, all four ghosts
// out of the house. The tick's delay costs nothing here, so what is timed is the tick's own
// work, drawing included, which the real tick adds on top of its delay.
//
// Each tick is timed on its own: the median is the figure of the budget, the 99th percentile
// shows the rare ticks that eat a pill or lose a life.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_play.h"

namespace {

using zm::bench::BenchPlatform;
using zm::bench::Snapshot;
using zm::bench::Spread;
using zm::bench::Steering;

constexpr double kBudgetMedianMicros = 2.0;
// Ticks played from the snapshot before going back to it: long enough for the ghosts to
// turn and the players to eat, short enough that the level stays what it was.
constexpr int kStretch = 256;

Spread& lastSpread() {
    static Spread spread;
    return spread;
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
    lastSpread() = spread;
}

}  // namespace

BENCHMARK(BM_PlayTick)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Spread& s = lastSpread();
    if (s.median > 0) {
        std::printf(
            "tick of play: median %.2f us, 99th percentile %.2f us, max %.1f us; budget median <= %.1f us: %s (%.2f of "
            "budget)\n",
            s.median, s.p99, s.max, kBudgetMedianMicros, s.median <= kBudgetMedianMicros ? "PASS" : "FAIL",
            s.median / kBudgetMedianMicros);
    }
    return 0;
}
