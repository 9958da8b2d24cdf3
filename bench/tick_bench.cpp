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
#include <string>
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

// The figures of the last run of BM_TickBesideFloor, for the summary line.
struct BesideFloor {
    Spread tick;
    Spread floor;
};
BesideFloor& lastBesideFloor() {
    static BesideFloor figures;
    return figures;
}

void report(benchmark::State& st, const char* prefix, const Spread& spread) {
    const std::string p(prefix);
    st.counters[p + "median_us"] = spread.median;
    st.counters[p + "p99_us"] = spread.p99;
    st.counters[p + "max_us"] = spread.max;
}

template <class Body>
double microsOf(Body&& body) {
    auto t0 = std::chrono::steady_clock::now();
    body();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// One paint of the floor: where its eight pixels start, and which of them take the colour
// (one byte 0xFF per pixel that does).
struct FloorPaint {
    uint32_t pixel;
    uint64_t select;
};

// The floor of a tick: 1,000 byte columns read, given the colour where the mask says and
// written back, the places and masks worked out beforehand: in blocks of 2 byte columns by
// 10 rows, as figures stand, at fixed random places on the surface, with fixed random masks
// of at least one pixel.
class PaintFloor {
public:
    PaintFloor() {
        constexpr int kBlocks = 50, kRows = 10, kColumns = 2;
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
                    paints_.push_back({((top + r) * (zm::kScreenWidth / 8) + left + c) * 8, select});
                }
            }
        }
    }

    void paintOnce() {
        uint8_t* pixels = screen_->pixels.data();
        const uint64_t fill = 0x0101010101010101ull * colour_;
        for (const FloorPaint& p : paints_) {
            uint64_t now;
            std::memcpy(&now, pixels + p.pixel, 8);
            now = (now & ~p.select) | (fill & p.select);
            std::memcpy(pixels + p.pixel, &now, 8);
        }
        benchmark::ClobberMemory();
        colour_ = (colour_ + 1) & 15;
    }

private:
    std::vector<FloorPaint> paints_;
    std::unique_ptr<zm::Framebuffer> screen_ = std::make_unique<zm::Framebuffer>();
    uint64_t colour_ = 1;
};

// Level 1 in play, taken back to the same moment every kStretch ticks.
class Play {
public:
    Play() : game_(std::make_unique<zm::Game>(platform_)) {
        zm::bench::playIntoTheLevel(*game_, platform_, steering_);
        snapshot_ = Snapshot::take(*game_, platform_);
        snapshotSteering_ = steering_;
    }

    bool stretchPlayed() const { return played_ == kStretch; }
    void goBack() {
        snapshot_.restore(*game_, platform_);
        steering_ = snapshotSteering_;
        played_ = 0;
    }
    // One tick; its own work, in microseconds.
    double tick() {
        steering_.onTick(platform_);
        ++played_;
        return microsOf([&] { zm::runTick(*game_); });
    }

private:
    BenchPlatform platform_;
    std::unique_ptr<zm::Game> game_;
    Steering steering_;
    Snapshot snapshot_;
    Steering snapshotSteering_;
    int played_ = 0;
};

// Timings kept up to a bound, so that a long run does not grow without end.
struct Timings {
    std::vector<double> micros;
    Timings() { micros.reserve(1 << 20); }
    void add(double us) {
        if (micros.size() < micros.capacity()) micros.push_back(us);
    }
};

void BM_PaintFloor(benchmark::State& st) {
    PaintFloor floor;
    Timings t;
    for (auto _ : st) t.add(microsOf([&] { floor.paintOnce(); }));
    report(st, "", zm::bench::spreadOf(std::move(t.micros)));
}

void BM_PlayTick(benchmark::State& st) {
    Play play;
    Timings t;
    for (auto _ : st) {
        if (play.stretchPlayed()) {
            st.PauseTiming();
            play.goBack();
            st.ResumeTiming();
        }
        t.add(play.tick());
    }
    report(st, "", zm::bench::spreadOf(std::move(t.micros)));
}

// The tick and its floor taking turns, as many rounds of the floor after each stretch of
// ticks, so that both meet the same load of a shared machine: the ratio of their medians.
void BM_TickBesideFloor(benchmark::State& st) {
    Play play;
    PaintFloor floor;
    Timings ticks, floors;
    for (auto _ : st) {
        if (play.stretchPlayed()) {
            st.PauseTiming();
            play.goBack();
            for (int i = 0; i < kStretch; ++i) floors.add(microsOf([&] { floor.paintOnce(); }));
            st.ResumeTiming();
        }
        ticks.add(play.tick());
    }
    BesideFloor& b = lastBesideFloor();
    b.tick = zm::bench::spreadOf(std::move(ticks.micros));
    b.floor = zm::bench::spreadOf(std::move(floors.micros));
    report(st, "tick_", b.tick);
    report(st, "floor_", b.floor);
    if (b.floor.median > 0) st.counters["ratio"] = b.tick.median / b.floor.median;
}

// The speed calibration's loop (200,000 speaker requests) with a speaker that does nothing:
// the part of a headless game's floor that the game's own rules ask for besides its ticks.
void BM_CalibrationLoop(benchmark::State& st) {
    BenchPlatform platform;
    auto game = std::make_unique<zm::Game>(platform);
    Timings t;
    for (auto _ : st) {
        t.add(microsOf([&] { zm::calibrateSpeed(*game); }));
        benchmark::DoNotOptimize(game->state.gameSpeed);
    }
    report(st, "", zm::bench::spreadOf(std::move(t.micros)));
}

}  // namespace

BENCHMARK(BM_PaintFloor)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PlayTick)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_TickBesideFloor)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CalibrationLoop)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const BesideFloor& b = lastBesideFloor();
    if (b.tick.median > 0 && b.floor.median > 0) {
        const double ratio = b.tick.median / b.floor.median;
        std::printf(
            "tick of play: median %.2f us, 99th percentile %.2f us, max %.1f us; beside it its floor (1,000 masked "
            "byte-column paints): median %.2f us; tick / floor %.2f, goal <= %.1f: %s\n",
            b.tick.median, b.tick.p99, b.tick.max, b.floor.median, ratio, kGoalTickToFloor,
            ratio <= kGoalTickToFloor ? "PASS" : "FAIL");
    }
    return 0;
}
