#pragma once
// The window's frame pacing. The rule: the game never waits for the display. A frame is shown
// only while the game waits (a delay, a keyboard poll, a key wait), only when the picture changed
// or the text cursor blinked, at most once per display refresh, and during a delay only when it
// fits before the delay's end; a delay ends on its millisecond, and its lateness is taken off the
// next one.
#include <cstdint>
#include <functional>

#include "platform/display/frame_renderer.h"
#include "platform/display/shown_picture.h"

namespace zm {

class Platform;
class SdlPresenter;
class TimingTrace;

class FramePacer {
public:
    // waitForEvent(ms) waits up to ms for a window event and handles it and any others queued.
    FramePacer(Platform& platform, TimingTrace& timing, std::function<void(int ms)> waitForEvent);

    // Shows the first frame; from now on frames go to the presenter.
    void start(SdlPresenter& presenter);
    // The display's refresh period, when the window moved to another display.
    void refreshPeriodChanged();

    // The game did something besides polling for keys (a tone, a delay, a clock reading).
    void noteBusy();
    // Waits out a delay of ms > 0, showing frames as they fall due.
    void delay(int ms);
    // The game stood still for ns (a pause): a delay under way ends that much later.
    void stoodStill(int64_t ns) { stillNs_ += ns; }
    // Shows a frame at once when something was drawn since the last one shown (not for the
    // cursor's blink alone); reads no clock otherwise.
    void showIfDrawn();
    // After a keyboard poll: a program that draws and polls without ever waiting still shows.
    void afterPoll();
    // The game waits for a key with nothing else to do: shows what is due, then waits for a window
    // event, briefly while the program is busy, longer once it has only polled for a while, but
    // not past wakeByNs (on the monotonic clock of KeyTrace).
    void waitForKey(int64_t wakeByNs = INT64_MAX);

    // Whether the text cursor is lit now (it blinks 8 frames on, 8 off at the monitor's 60 Hz).
    bool cursorLit() const;

private:
    using Shown = ShownPicture;

    bool cursorLitAt(int64_t now) const;
    Shown current(int64_t now) const;
    int64_t nextDisplayChange(int64_t now) const;
    void presentIfDue(int64_t now);
    bool wholeFrameNext() const;
    int64_t expectedPresentCost() const;
    void present(int64_t now);

    Platform& platform_;
    TimingTrace& timing_;
    std::function<void(int)> waitForEvent_;
    SdlPresenter* presenter_ = nullptr;
    FrameUpdater frame_;
    Shown shown_;
    Shown drawnAtLastWait_;
    int64_t epochNs_ = 0;
    int64_t lastPresentNs_ = 0;
    int64_t presentCostNs_ = 0;     // of the last frame shown in part
    int64_t wholeFrameCostNs_ = 0;  // of the last frame drawn whole
    int64_t refreshPeriodNs_ = 1000000000 / 60;
    int64_t carryNs_ = 0;
    int64_t lastWaitNs_ = 0;  // when the program last waited (a delay or a key wait)
    int64_t busyNs_ = 0;
    int64_t stillNs_ = 0;  // paused time not yet added to the delay under way
};

}  // namespace zm
