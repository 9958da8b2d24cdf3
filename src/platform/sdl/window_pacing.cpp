#include "platform/sdl/window_pacing.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/monotonic_clock.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/timing_trace.h"

namespace zm {

namespace {

// A delay waits in the window's event wait until this close to its end, then in one precise sleep.
constexpr int64_t kPreciseTailNs = 2000000;
// Idle, a key wait sleeps to the next blink of the cursor, or this long when there is none (the
// audio device's rest after a bell is the only thing that needs no event).
constexpr int64_t kIdleKeyWaitNs = 1000000000;

}  // namespace

WindowPacing::WindowPacing(Platform& platform, TimingTrace& timing, std::function<void(int ms)> waitForEvent)
    : platform_(platform), timing_(timing), waitForEvent_(std::move(waitForEvent)) {}

PacerWaits WindowPacing::waits() { return {.idleKeyWaitNs = kIdleKeyWaitNs, .preciseTailNs = kPreciseTailNs}; }

int64_t WindowPacing::nowNs() { return monotonicNanos(); }

// In a delay the wait ends at its wake or before, the precise sleep doing the rest; a key wait may
// end up to a millisecond after it (a key ends it anyway).
void WindowPacing::waitUntil(int64_t nowNs, int64_t untilNs, Wait wait) {
    const int64_t ms = wait == Wait::inDelay ? std::max<int64_t>(1, (untilNs - nowNs) / 1000000)
                                             : std::max<int64_t>(0, (untilNs - nowNs + 999999) / 1000000);
    waitForEvent_(static_cast<int>(ms));
}

void WindowPacing::sleepUntil(int64_t untilNs) {
    timespec ts{static_cast<time_t>(untilNs / 1000000000), static_cast<long>(untilNs % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
}

// The frame the game drew stays as it is, so that the next one is converted only where the game
// drew; the layer goes over a copy. Where the layer changed (opened, closed, a notice gone) the
// frame is shown whole, otherwise what the game changed and where the layer is.
void WindowPacing::show(bool cursorLit) {
    frame_.update(platform_, cursorLit);
    const int64_t now = monotonicNanos();
    const bool layerNow = layer_ && layer_->showsAt(now);
    if (layerChanged(now)) presenter_->invalidate();
    layerShown_ = layerNow;
    layerGeneration_ = layer_ ? layer_->generation() : 0;
    if (!layerNow) {
        presenter_->show(frame_.image(), frame_.changes());
        return;
    }
    composed_ = frame_.image();
    layer_->drawOver(composed_, now);
    std::vector<Box> changes = frame_.changes();
    changes.push_back(layer_->bounds(now));
    presenter_->show(composed_, changes);
}

bool WindowPacing::layerChanged(int64_t nowNs) const {
    if (!layer_) return false;
    return layer_->showsAt(nowNs) != layerShown_ || (layerShown_ && layer_->generation() != layerGeneration_);
}

bool WindowPacing::needsWholeFrame() const { return presenter_->needsWholeFrame() || layerChanged(monotonicNanos()); }

void WindowPacing::frameShown(int64_t atNs) { timing_.frame(atNs, platform_); }

}  // namespace zm
