// What the window costs per frame shown: the conversion of what changed on the display to RGB
// and the presenter's work on it (scale it into the window's surface, send it to the display) at the default window size. In play the screen changes once per tick, so the share
// of a core the presenter takes is its cost per play frame times the ticks per second.
//
// Run it in the display the game will use (measure.sh runs it in a virtual X server); with no
// display at all it falls back to SDL's off-screen driver, which times our own work only.
#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_play.h"
#include "platform/display/frame_renderer.h"
#include "platform/sdl/sdl_presenter.h"

namespace {

using zm::bench::BenchPlatform;
using zm::bench::Steering;

// Consecutive ticks of play, each as the screen showed it after the tick.
constexpr int kPlayFrames = 120;

struct Frames {
    std::vector<zm::Framebuffer> play;
    BenchPlatform text;  // a full page of text, as the title page is
};

void build(Frames& out) {
    BenchPlatform platform;
    auto game = std::make_unique<zm::Game>(platform);
    Steering steering;
    zm::bench::playIntoTheLevel(*game, platform, steering);
    for (int i = 0; i < kPlayFrames; ++i) {
        steering.onTick(platform);
        platform.framebuffer().changed.reset();
        zm::runTick(*game);
        out.play.push_back(platform.framebuffer());
    }
    out.text.setDisplayMode(zm::kTextMode);
    for (int row = 1; row <= zm::kTextRows - 1; ++row) {
        out.text.text().gotoXY(1, row);
        out.text.text().write(std::string(79, static_cast<char>('A' + row)));
    }
}

Frames& frames() {
    static Frames f;
    if (f.play.empty()) build(f);
    return f;
}

class Window {
public:
    Window() {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error_ = SDL_GetError();
            return;
        }
        presenter_ = std::make_unique<zm::SdlPresenter>();
        if (!presenter_->open(zm::WindowOptions{}, error_)) presenter_.reset();
        if (presenter_) std::fprintf(stderr, "video driver: %s\n", SDL_GetCurrentVideoDriver());
    }
    ~Window() {
        presenter_.reset();
        SDL_Quit();
    }
    zm::SdlPresenter* presenter() { return presenter_.get(); }
    const std::string& error() const { return error_; }
    // Window events keep the X connection serviced, as the game's own event pump does.
    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
    }

private:
    std::unique_ptr<zm::SdlPresenter> presenter_;
    std::string error_;
};

Window& window() {
    static Window w;
    return w;
}

zm::SdlPresenter* presenterOrSkip(benchmark::State& st) {
    zm::SdlPresenter* p = window().presenter();
    if (!p) st.SkipWithError(("no window: " + window().error()).c_str());
    return p;
}

void BM_RenderGraphics(benchmark::State& st) {
    BenchPlatform platform;
    auto game = std::make_unique<zm::Game>(platform);
    zm::bench::startColourGame(*game);
    zm::RgbImage out;
    for (auto _ : st) {
        zm::renderDisplay(platform, false, out);
        benchmark::DoNotOptimize(out.rgb.data());
    }
}

void BM_RenderText(benchmark::State& st) {
    BenchPlatform platform;
    platform.setDisplayMode(zm::kTextMode);
    platform.text().write(std::string(80 * 24, 'x'));
    zm::RgbImage out;
    for (auto _ : st) {
        zm::renderDisplay(platform, true, out);
        benchmark::DoNotOptimize(out.rgb.data());
    }
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Walks forward and back through consecutive ticks, so that every frame differs from the one
// before by exactly one tick of play.
class PingPong {
public:
    explicit PingPong(size_t size) : size_(size) {}
    size_t next() {
        if (i_ + step_ >= size_ || (step_ < 0 && i_ == 0)) step_ = -step_;
        i_ = static_cast<size_t>(static_cast<long>(i_) + step_);
        return i_;
    }

private:
    size_t size_;
    size_t i_ = 0;
    long step_ = 1;
};

// What the window does per frame in play: one tick's change converted to RGB and presented,
// as the platform does; only the copy of the next screen into place (with the marks of the
// tick between the two) is left out of the timing.
void BM_PresentPlayFrame(benchmark::State& st) {
    zm::SdlPresenter* p = presenterOrSkip(st);
    if (!p) return;
    const auto& play = frames().play;
    BenchPlatform platform;
    platform.setDisplayMode(zm::kColourGraphicsMode);
    zm::FrameUpdater frame;
    platform.framebuffer() = play[0];
    frame.update(platform, false);
    p->show(frame.image(), frame.changes());
    PingPong walk(play.size());
    size_t at = 0;
    for (auto _ : st) {
        const size_t next = walk.next();
        platform.framebuffer().pixels = play[next].pixels;
        platform.framebuffer().changed = play[std::max(at, next)].changed;
        at = next;
        auto t0 = Clock::now();
        frame.update(platform, false);
        p->show(frame.image(), frame.changes());
        st.SetIterationTime(secondsSince(t0));
        window().pump();
    }
}

// A frame drawn whole: the first one, and every one after the window was covered or resized.
void BM_PresentWholeFrame(benchmark::State& st) {
    zm::SdlPresenter* p = presenterOrSkip(st);
    if (!p) return;
    BenchPlatform platform;
    platform.setDisplayMode(zm::kColourGraphicsMode);
    platform.framebuffer() = frames().play[0];
    zm::RgbImage frame;
    for (auto _ : st) {
        auto t0 = Clock::now();
        p->invalidate();
        zm::renderDisplay(platform, false, frame);
        p->show(frame, {});
        st.SetIterationTime(secondsSince(t0));
        window().pump();
    }
}

// The text cursor's blink, the only change while the title page or the start prompt waits.
void BM_PresentCursorBlink(benchmark::State& st) {
    zm::SdlPresenter* p = presenterOrSkip(st);
    if (!p) return;
    BenchPlatform& platform = frames().text;
    zm::FrameUpdater frame;
    frame.update(platform, true);
    p->show(frame.image(), frame.changes());
    bool lit = true;
    for (auto _ : st) {
        lit = !lit;
        auto t0 = Clock::now();
        frame.update(platform, lit);
        p->show(frame.image(), frame.changes());
        st.SetIterationTime(secondsSince(t0));
        window().pump();
    }
}

}  // namespace

BENCHMARK(BM_RenderGraphics)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentPlayFrame)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_PresentWholeFrame)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_PresentCursorBlink)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_MAIN();
