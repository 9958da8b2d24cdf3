#pragma once
// When frames are shown, the same on every machine that shows them (the window, the page). The
// rule: the game never waits for the display. A frame is shown only while the game waits (a delay,
// a keyboard poll, a key wait), only when the picture changed or the text cursor blinked, at most
// once per display refresh, and during a delay only when it fits before the delay's end; a delay
// ends on its millisecond, and its lateness is taken off the next one.
#include <cstdint>

#include "platform/display/shown_picture.h"
#include "platform/platform.h"

namespace zm {

// What a machine gives the pacer: its clock, its ways of waiting and its way of showing a frame.
// Times are nanoseconds on the machine's monotonic clock.
class PacerHooks {
public:
    enum class Wait { inDelay, forKey };

    virtual ~PacerHooks() = default;

    virtual int64_t nowNs() = 0;
    // Waits from nowNs (just read) until untilNs at most, taking in what comes meanwhile (window
    // events, key presses, pads). A key ends a wait forKey at once; either may end early.
    virtual void waitUntil(int64_t nowNs, int64_t untilNs, Wait wait) = 0;
    // Sleeps until untilNs, on time, taking in nothing (the last part of a delay).
    virtual void sleepUntil(int64_t untilNs) = 0;
    // Shows the platform's picture, with the text cursor lit or not.
    virtual void show(bool cursorLit) = 0;
    // Whether the next frame has to be drawn whole though nothing new was drawn (a resized window).
    virtual bool needsWholeFrame() const { return false; }
    // The frame just shown was on its way to the screen at atNs (for a measuring log).
    virtual void frameShown(int64_t /*atNs*/) {}
};

// What differs between the machines' waits.
struct PacerWaits {
    // An idle key wait sleeps to the cursor's next blink, or this long when there is none: as
    // long as anything the machine's wait does not wake for may go unnoticed.
    int64_t idleKeyWaitNs = 0;
    // A delay waits for events until this close to its end, then sleeps the rest in one sleepUntil
    // (0: the machine's waits end on time themselves).
    int64_t preciseTailNs = 0;
    // A program that only polls, with no wait for this long, is given one wait of nothing.
    int64_t longestBusyNs = INT64_MAX;
};

class FramePacer {
public:
    // The text cursor blinks 8 frames on, 8 off at the monitor's 60 Hz.
    static constexpr int64_t kCursorPhaseNs = 8 * 1000000000LL / 60;
    // A frame is shown during a delay only if it ends this long before the delay does.
    static constexpr int64_t kPresentMarginNs = 300000;
    // Lateness of one delay that the next one makes up, at most.
    static constexpr int64_t kMaxCarryNs = 1000000;
    // A key wait of a program that is busy between its polls comes back this soon, so a loop
    // that polls and draws keeps its pace; once nothing but polling has happened for
    // kIdleAfterNs it sleeps to the next change of the picture (a key still ends it at once).
    static constexpr int64_t kBusyKeyWaitNs = 1000000;
    static constexpr int64_t kIdleAfterNs = 100000000;
    static constexpr int64_t kDefaultRefreshPeriodNs = 1000000000 / 60;

    FramePacer(const Platform& platform, PacerHooks& hooks, PacerWaits waits);

    // Shows the first frame; the cursor blinks from now on.
    void start();
    // The display's refresh period (kDefaultRefreshPeriodNs until told).
    void setRefreshPeriod(int64_t ns) { refreshPeriodNs_ = ns; }

    // The game did something besides polling for keys (a tone, a delay, a clock reading). Reads
    // no clock, as the speed calibration sounds the speaker 200,000 times: the pacer's next look
    // at its clock takes the time.
    void noteBusy() { busySinceLook_ = true; }
    // Waits out a delay of ms > 0, showing frames as they fall due.
    void delay(int ms);
    // The game stood still for ns (a pause): a delay under way ends that much later.
    void stoodStill(int64_t ns) { stillNs_ += ns; }
    // Shows a frame at once when something was drawn since the last one shown (not for the
    // cursor's blink alone); reads no clock otherwise.
    void showIfDrawn();
    // After a keyboard poll: a program that draws and polls without ever waiting still shows.
    void afterPoll();
    // The game waits for a key with nothing else to do: shows what is due, then waits, briefly
    // while the program is busy, longer once it has only polled for a while, but not past wakeByNs.
    void waitForKey(int64_t wakeByNs = INT64_MAX);

    // Whether the text cursor is lit now.
    bool cursorLit() const;
    // When the program last waited (a delay or a key wait).
    int64_t lastWaitNs() const { return lastWaitNs_; }

private:
    using Shown = ShownPicture;

    void lookAtClock(int64_t now);
    bool cursorLitAt(int64_t now) const;
    Shown current(int64_t now) const;
    int64_t nextDisplayChange(int64_t now) const;
    void presentIfDue(int64_t now);
    bool wholeFrameNext() const;
    int64_t expectedPresentCost() const;
    void present(int64_t now);

    const Platform& platform_;
    PacerHooks& hooks_;
    PacerWaits waits_;
    bool started_ = false;
    Shown shown_;
    Shown drawnAtLastWait_;
    int64_t epochNs_ = 0;
    int64_t lastPresentNs_ = 0;
    int64_t presentCostNs_ = 0;     // of the last frame shown in part
    int64_t wholeFrameCostNs_ = 0;  // of the last frame drawn whole
    int64_t refreshPeriodNs_ = kDefaultRefreshPeriodNs;
    int64_t carryNs_ = 0;
    int64_t lastWaitNs_ = 0;
    int64_t busyNs_ = 0;  // when the program was last seen busy
    bool busySinceLook_ = false;
    int64_t stillNs_ = 0;  // paused time not yet added to the delay under way
};

}  // namespace zm
