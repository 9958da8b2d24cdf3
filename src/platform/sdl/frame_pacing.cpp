#include "platform/sdl/frame_pacing.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/platform.h"
#include "platform/sdl/key_trace.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/timing_trace.h"

namespace zm {

namespace {

constexpr int64_t kCursorPhaseNs = 8 * 1000000000LL / 60;
// A delay sleeps in the window's event wait until this close to its end, then in one precise sleep.
constexpr int64_t kPreciseTailNs = 2000000;
// A frame is shown during a delay only if it ends this long before the delay does.
constexpr int64_t kPresentMarginNs = 300000;
// Lateness of one delay that the next one makes up, at most.
constexpr int64_t kMaxCarryNs = 1000000;
// A key wait sleeps in the window's event wait, which a key ends at once. While the program
// is busy between its polls the wait is short, so a loop that polls and draws keeps its pace;
// once nothing but polling has happened for a while it sleeps longer (the cursor's blink and
// a quit request still end it in time).
constexpr int kBusyKeyWaitMs = 1;
// Idle, a key wait sleeps to the next blink of the cursor, or this long when there is none
// (the audio device's rest after a bell is the only thing that needs no event).
constexpr int kIdleKeyWaitMs = 1000;
constexpr int64_t kIdleAfterNs = 100000000;

void sleepUntil(int64_t deadlineNs) {
    timespec ts{static_cast<time_t>(deadlineNs / 1000000000), static_cast<long>(deadlineNs % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
}

}  // namespace

FramePacer::FramePacer(Platform& platform, TimingTrace& timing, std::function<void(int ms)> waitForEvent)
    : platform_(platform), timing_(timing), waitForEvent_(std::move(waitForEvent)) {}

void FramePacer::start(SdlPresenter& presenter) {
    presenter_ = &presenter;
    refreshPeriodChanged();
    epochNs_ = KeyTrace::monotonicNanos();
    present(epochNs_);
}

void FramePacer::refreshPeriodChanged() { refreshPeriodNs_ = presenter_->refreshPeriodMicros() * 1000; }

void FramePacer::noteBusy() { busyNs_ = KeyTrace::monotonicNanos(); }

void FramePacer::delay(int ms) {
    stillNs_ = 0;
    int64_t deadline = KeyTrace::monotonicNanos() + ms * 1000000LL - carryNs_;
    for (;;) {
        deadline += stillNs_;
        stillNs_ = 0;
        int64_t now = KeyTrace::monotonicNanos();
        if (now >= deadline) break;
        // Show the screen if it is due and there is time left to do it.
        if (deadline - now > expectedPresentCost() + kPresentMarginNs) {
            presentIfDue(now);
            now = KeyTrace::monotonicNanos();
        }
        if (now >= deadline - kPreciseTailNs) {
            sleepUntil(deadline);
            continue;
        }
        int64_t wake = std::min(deadline - kPreciseTailNs, nextDisplayChange(now));
        waitForEvent_(static_cast<int>(std::max<int64_t>(1, (wake - now) / 1000000)));
    }
    lastWaitNs_ = KeyTrace::monotonicNanos();
    carryNs_ = std::clamp(lastWaitNs_ - deadline, int64_t{0}, kMaxCarryNs);
}

void FramePacer::showIfDrawn() {
    if (!presenter_) return;
    Shown drawn = current(0);
    drawn.cursorLit = shown_.cursorLit;
    if (drawn == shown_) return;
    present(KeyTrace::monotonicNanos());
}

void FramePacer::afterPoll() {
    // Normally the screen is shown while the game waits; this catches a program that draws and
    // polls without ever waiting. A tick's key poll comes right after its delay and must not pay
    // for a frame the next delay shows anyway.
    int64_t now = KeyTrace::monotonicNanos();
    if (now - std::max(lastPresentNs_, lastWaitNs_) > 2 * refreshPeriodNs_) presentIfDue(now);
}

void FramePacer::waitForKey(int64_t wakeByNs) {
    int64_t now = KeyTrace::monotonicNanos();
    Shown drawn = current(now);
    drawn.cursorLit = false;
    if (!(drawn == drawnAtLastWait_)) {  // the program drew since: it is not just waiting
        drawnAtLastWait_ = drawn;
        busyNs_ = now;
    }
    presentIfDue(now);
    int ms = kBusyKeyWaitMs;
    if (now - busyNs_ > kIdleAfterNs) {
        const int64_t next = nextDisplayChange(now);
        int64_t untilChange = next == INT64_MAX ? kIdleKeyWaitMs : (next - now + 999999) / 1000000;
        ms = static_cast<int>(std::clamp<int64_t>(untilChange, kBusyKeyWaitMs, kIdleKeyWaitMs));
    }
    if (wakeByNs != INT64_MAX) {
        const int64_t untilWake = (wakeByNs - now + 999999) / 1000000;
        ms = static_cast<int>(std::clamp<int64_t>(untilWake, 0, ms));
    }
    waitForEvent_(ms);
    lastWaitNs_ = KeyTrace::monotonicNanos();
}

bool FramePacer::cursorLit() const { return cursorLitAt(KeyTrace::monotonicNanos()); }

bool FramePacer::cursorLitAt(int64_t now) const { return ((now - epochNs_) / kCursorPhaseNs) % 2 == 0; }

FramePacer::Shown FramePacer::current(int64_t now) const { return ShownPicture::of(platform_, cursorLitAt(now)); }

// When the picture may next need showing: the next blink of the cursor, or the end of this
// refresh period for a change not yet shown.
int64_t FramePacer::nextDisplayChange(int64_t now) const {
    int64_t next = INT64_MAX;
    if (!platform_.inGraphicsMode()) next = epochNs_ + ((now - epochNs_) / kCursorPhaseNs + 1) * kCursorPhaseNs;
    if (!(current(now) == shown_) || presenter_->needsWholeFrame())
        next = std::min(next, lastPresentNs_ + refreshPeriodNs_);
    return next;
}

void FramePacer::presentIfDue(int64_t now) {
    if (current(now) == shown_ && !presenter_->needsWholeFrame()) return;
    if (now - lastPresentNs_ < refreshPeriodNs_) return;  // once per display refresh at most
    present(now);
}

// A frame drawn whole (a new mode, a resized window) costs much more than a tick's change.
bool FramePacer::wholeFrameNext() const {
    return presenter_->needsWholeFrame() || shown_.mode != platform_.displayMode();
}

int64_t FramePacer::expectedPresentCost() const { return wholeFrameNext() ? wholeFrameCostNs_ : presentCostNs_; }

void FramePacer::present(int64_t now) {
    bool whole = wholeFrameNext();
    shown_ = current(now);
    frame_.update(platform_, shown_.cursorLit);
    presenter_->show(frame_.image(), frame_.changes());
    lastPresentNs_ = now;
    int64_t cost = KeyTrace::monotonicNanos() - now;
    (whole ? wholeFrameCostNs_ : presentCostNs_) = cost;
    timing_.frame(now + cost, platform_);
}

}  // namespace zm
