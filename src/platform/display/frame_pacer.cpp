#include "platform/display/frame_pacer.h"

#include <algorithm>

namespace zm {

FramePacer::FramePacer(const Platform& platform, PacerHooks& hooks, PacerWaits waits)
    : platform_(platform), hooks_(hooks), waits_(waits) {}

void FramePacer::start() {
    started_ = true;
    epochNs_ = hooks_.nowNs();
    lastWaitNs_ = epochNs_;
    present(epochNs_);
}

void FramePacer::delay(int ms) {
    stillNs_ = 0;
    const int64_t start = hooks_.nowNs();
    lookAtClock(start);
    int64_t deadline = start + ms * 1000000LL - carryNs_;
    for (;;) {
        deadline += stillNs_;
        stillNs_ = 0;
        int64_t now = hooks_.nowNs();
        if (now >= deadline) break;
        // Show the screen if it is due and there is time left to do it; without that time
        // nothing is shown before the delay ends, and nothing needs a wake.
        const bool room = deadline - now > expectedPresentCost() + kPresentMarginNs;
        if (room) {
            presentIfDue(now);
            now = hooks_.nowNs();
        }
        const int64_t tail = deadline - waits_.preciseTailNs;
        if (now >= tail) {
            hooks_.sleepUntil(deadline);
            continue;
        }
        hooks_.waitUntil(now, room ? std::min(tail, nextDisplayChange(now)) : tail, PacerHooks::Wait::inDelay);
    }
    lastWaitNs_ = hooks_.nowNs();
    carryNs_ = std::clamp(lastWaitNs_ - deadline, int64_t{0}, kMaxCarryNs);
}

void FramePacer::showIfDrawn() {
    if (!started_) return;
    Shown drawn = current(0);
    drawn.cursorLit = shown_.cursorLit;
    if (drawn == shown_) return;
    present(hooks_.nowNs());
}

void FramePacer::afterPoll() {
    // Normally the screen is shown while the game waits; this catches a program that draws and
    // polls without ever waiting (play at the highest speed has delays of 0). A tick's key poll
    // comes right after its delay and must not pay for a frame the next delay shows anyway.
    const int64_t now = hooks_.nowNs();
    lookAtClock(now);
    if (now - std::max(lastPresentNs_, lastWaitNs_) > 2 * refreshPeriodNs_) presentIfDue(now);
    if (now - lastWaitNs_ > waits_.longestBusyNs) {
        hooks_.waitUntil(now, now, PacerHooks::Wait::inDelay);
        lastWaitNs_ = hooks_.nowNs();
    }
}

void FramePacer::waitForKey(int64_t wakeByNs) {
    const int64_t now = hooks_.nowNs();
    lookAtClock(now);
    Shown drawn = current(now);
    drawn.cursorLit = false;
    if (!(drawn == drawnAtLastWait_)) {  // the program drew since: it is not just waiting
        drawnAtLastWait_ = drawn;
        busyNs_ = now;
    }
    presentIfDue(now);
    int64_t wake = now + kBusyKeyWaitNs;
    if (now - busyNs_ > kIdleAfterNs) wake = std::clamp(nextDisplayChange(now), wake, now + waits_.idleKeyWaitNs);
    hooks_.waitUntil(now, std::min(wake, wakeByNs), PacerHooks::Wait::forKey);
    lastWaitNs_ = hooks_.nowNs();
}

bool FramePacer::cursorLit() const { return cursorLitAt(hooks_.nowNs()); }

// The time of a busy call noted since the clock was last read is taken as now.
void FramePacer::lookAtClock(int64_t now) {
    if (!busySinceLook_) return;
    busySinceLook_ = false;
    busyNs_ = now;
}

bool FramePacer::cursorLitAt(int64_t now) const { return ((now - epochNs_) / kCursorPhaseNs) % 2 == 0; }

FramePacer::Shown FramePacer::current(int64_t now) const { return ShownPicture::of(platform_, cursorLitAt(now)); }

// When the picture may next need showing: the next blink of the cursor, or the end of this
// refresh period for a change not yet shown; INT64_MAX when neither.
int64_t FramePacer::nextDisplayChange(int64_t now) const {
    int64_t next = INT64_MAX;
    if (!platform_.inGraphicsMode()) next = epochNs_ + ((now - epochNs_) / kCursorPhaseNs + 1) * kCursorPhaseNs;
    if (!(current(now) == shown_) || hooks_.needsWholeFrame()) next = std::min(next, lastPresentNs_ + refreshPeriodNs_);
    return next;
}

void FramePacer::presentIfDue(int64_t now) {
    if (current(now) == shown_ && !hooks_.needsWholeFrame()) return;
    if (now - lastPresentNs_ < refreshPeriodNs_) return;  // once per display refresh at most
    present(now);
}

// A frame drawn whole (a new mode, a resized window) costs much more than a tick's change.
bool FramePacer::wholeFrameNext() const { return hooks_.needsWholeFrame() || shown_.mode != platform_.displayMode(); }

int64_t FramePacer::expectedPresentCost() const { return wholeFrameNext() ? wholeFrameCostNs_ : presentCostNs_; }

void FramePacer::present(int64_t now) {
    const bool whole = wholeFrameNext();
    shown_ = current(now);
    hooks_.show(shown_.cursorLit);
    lastPresentNs_ = now;
    const int64_t end = hooks_.nowNs();
    (whole ? wholeFrameCostNs_ : presentCostNs_) = end - now;
    hooks_.frameShown(end);
}

}  // namespace zm
