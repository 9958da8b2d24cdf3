// The frame pacer on a fake clock: delays that end on their millisecond and make up their
// lateness, frames at most once per refresh and only when they fit, the cursor's blink, and key
// waits that sleep once the program only polls.
#include "platform/display/frame_pacer.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <vector>

#include "support/fake_platform.h"

namespace zm {
namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kStartNs = 5000 * kMs;  // the machine's clock did not start with the program

// The window's waits: long idle key waits (its event wait wakes for all it needs) and a
// precise tail, as its event wait has whole milliseconds.
constexpr PacerWaits kWindowWaits{.idleKeyWaitNs = 1000 * kMs, .preciseTailNs = 2 * kMs};
// The page's: short idle key waits, no precise tail, and the page given back now and then.
constexpr PacerWaits kPageWaits{.idleKeyWaitNs = 50 * kMs, .longestBusyNs = 50 * kMs};

struct Machine {
    const char* name;
    PacerWaits waits;
};
const Machine kMachines[] = {{"window", kWindowWaits}, {"page", kPageWaits}};

// Waits and sleeps move the clock to their end (lateNs past it); a frame costs showCostNs; what
// happens meanwhile is the test's.
class FakeHooks final : public PacerHooks {
public:
    struct Frame {
        int64_t atNs;
        bool cursorLit;
        bool operator==(const Frame&) const = default;
    };
    struct WaitMade {
        int64_t fromNs, untilNs;
        Wait wait;
    };

    int64_t nowNs() override { return now; }
    void waitUntil(int64_t fromNs, int64_t untilNs, Wait wait) override {
        waits.push_back({fromNs, untilNs, wait});
        if (waits.size() > 100000) throw std::runtime_error("the pacer spins");
        now = std::max(now, untilNs) + lateNs;
        if (duringWait) duringWait();
    }
    void sleepUntil(int64_t untilNs) override {
        sleeps.push_back(untilNs);
        now = std::max(now, untilNs) + lateNs;
    }
    void show(bool cursorLit) override {
        frames.push_back({now, cursorLit});
        now += showCostNs;
    }
    bool needsWholeFrame() const override { return wholeFrame; }

    int64_t now = kStartNs;
    int64_t lateNs = 0;
    int64_t showCostNs = 0;
    bool wholeFrame = false;
    std::function<void()> duringWait;
    std::vector<Frame> frames;
    std::vector<WaitMade> waits;
    std::vector<int64_t> sleeps;
};

class FramePacerTest : public ::testing::Test {
protected:
    void begin(PacerWaits waits, uint8_t mode = kColourGraphicsMode) {
        platform.setDisplayMode(mode);
        pacer.emplace(platform, hooks, waits);
        pacer->start();
    }
    void draw() { ++platform.framebuffer().generation; }
    // The length of a delay of ms as it ran.
    int64_t timedDelay(int ms) {
        const int64_t before = hooks.now;
        pacer->delay(ms);
        return hooks.now - before;
    }

    testing::FakePlatform platform;
    FakeHooks hooks;
    std::optional<FramePacer> pacer;
};

TEST_F(FramePacerTest, ADelayEndsOnItsMillisecondWaitingForEventsUntilItsPreciseTail) {
    for (const Machine& machine : kMachines) {
        for (int ms : {1, 2, 3, 17, 250}) {
            SCOPED_TRACE(std::string(machine.name) + ", " + std::to_string(ms) + " ms");
            hooks = FakeHooks{};
            begin(machine.waits);
            const int64_t deadline = hooks.now + ms * kMs;
            pacer->delay(ms);
            EXPECT_EQ(hooks.now, deadline);
            for (const FakeHooks::WaitMade& w : hooks.waits) {
                EXPECT_LE(w.untilNs, deadline - machine.waits.preciseTailNs);
                EXPECT_EQ(w.wait, PacerHooks::Wait::inDelay);
            }
            const std::vector<int64_t> tail = {deadline};
            EXPECT_EQ(hooks.sleeps, machine.waits.preciseTailNs > 0 ? tail : std::vector<int64_t>{});
        }
    }
}

TEST_F(FramePacerTest, ADelaysLatenessUpToAMillisecondIsTakenOffTheNext) {
    struct Case {
        int64_t lateNs;
        int64_t laterDelaysNs;  // each delay of 10 ms after the first
    };
    for (Case c : {Case{0, 10 * kMs}, Case{400000, 10 * kMs}, Case{kMs, 10 * kMs}, Case{3 * kMs, 12 * kMs}}) {
        SCOPED_TRACE(c.lateNs);
        hooks = FakeHooks{};
        hooks.lateNs = c.lateNs;
        begin(kPageWaits);
        EXPECT_EQ(timedDelay(10), 10 * kMs + c.lateNs);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(timedDelay(10), c.laterDelaysNs);
    }
}

TEST_F(FramePacerTest, TimeTheGameStoodStillInADelayIsNoPartOfIt) {
    for (const Machine& machine : kMachines) {
        SCOPED_TRACE(machine.name);
        hooks = FakeHooks{};
        begin(machine.waits);
        bool paused = false;
        hooks.duringWait = [&] {
            if (paused) return;
            paused = true;
            hooks.now += 30 * kMs;
            pacer->stoodStill(30 * kMs);
        };
        EXPECT_EQ(timedDelay(20), 50 * kMs);
        hooks.duringWait = nullptr;
        EXPECT_EQ(timedDelay(20), 20 * kMs);  // the pause was for that delay alone
    }
}

TEST_F(FramePacerTest, AGameThatDrawsEveryTickIsShownOncePerRefreshAtMost) {
    constexpr int kTickMs = 5;
    for (int64_t period : {FramePacer::kDefaultRefreshPeriodNs, int64_t{1000000000 / 144}}) {
        SCOPED_TRACE(period);
        hooks = FakeHooks{};
        begin(kWindowWaits);
        pacer->setRefreshPeriod(period);
        const int64_t start = hooks.now;
        for (int tick = 0; tick < 40; ++tick) {
            draw();
            pacer->delay(kTickMs);
        }
        EXPECT_EQ(hooks.now, start + 40 * kTickMs * kMs);
        // Each refresh shows the latest tick, in the delay under way or at the start of the next.
        ASSERT_GE(hooks.frames.size(), 40 * kTickMs * kMs / (period + kTickMs * kMs));
        for (size_t k = 1; k < hooks.frames.size(); ++k) {
            EXPECT_GE(hooks.frames[k].atNs - hooks.frames[k - 1].atNs, period) << k;
            EXPECT_LE(hooks.frames[k].atNs - hooks.frames[k - 1].atNs, period + kTickMs * kMs) << k;
        }
    }
}

TEST_F(FramePacerTest, TheCursorBlinksInADelay) {
    begin(kWindowWaits, kTextMode);
    const int64_t epoch = hooks.now;
    pacer->delay(300);
    ASSERT_EQ(hooks.frames.size(), 3u);
    EXPECT_EQ(hooks.frames[1], (FakeHooks::Frame{epoch + FramePacer::kCursorPhaseNs, false}));
    EXPECT_EQ(hooks.frames[2], (FakeHooks::Frame{epoch + 2 * FramePacer::kCursorPhaseNs, true}));
}

TEST_F(FramePacerTest, AFrameThatWouldEndPastTheDelayWaitsForTheNextWait) {
    hooks.showCostNs = 4 * kMs;  // every frame, the first drawn whole and the later ones in part
    begin(kWindowWaits);
    draw();
    pacer->delay(100);  // shows the drawing and learns what a frame in part costs
    ASSERT_EQ(hooks.frames.size(), 2u);
    draw();
    EXPECT_EQ(timedDelay(4), 4 * kMs);
    EXPECT_EQ(hooks.frames.size(), 2u);
    const int64_t start = hooks.now;
    EXPECT_EQ(timedDelay(5), 5 * kMs);
    ASSERT_EQ(hooks.frames.size(), 3u);
    EXPECT_EQ(hooks.frames.back().atNs, start);
}

TEST_F(FramePacerTest, TheTextCursorBlinksEightFramesLitAndEightDarkAtSixtyHertz) {
    for (const Machine& machine : kMachines) {
        SCOPED_TRACE(machine.name);
        hooks = FakeHooks{};
        begin(machine.waits, kTextMode);
        const int64_t epoch = hooks.now;
        while (hooks.now < epoch + 1000 * kMs) pacer->waitForKey();
        ASSERT_EQ(hooks.frames.size(), 8u);  // 1 s holds 7.5 phases of 8/60 s
        for (size_t k = 0; k < hooks.frames.size(); ++k) {
            EXPECT_NEAR(static_cast<double>(hooks.frames[k].atNs - epoch), k * 8 * 1e9 / 60, 1.0 * k)
                << k;  // whole ns a phase
            EXPECT_EQ(hooks.frames[k].cursorLit, k % 2 == 0) << k;
        }
    }
}

TEST_F(FramePacerTest, KeyWaitsAreShortUntilTheProgramHasOnlyPolledForATenthOfASecond) {
    for (const Machine& machine : kMachines) {
        SCOPED_TRACE(machine.name);
        hooks = FakeHooks{};
        begin(machine.waits);
        const auto waitLength = [&] {
            pacer->waitForKey();
            return hooks.waits.back().untilNs - hooks.waits.back().fromNs;
        };
        const auto idleFrom = [&](int64_t busyNs) {
            while (hooks.now <= busyNs + FramePacer::kIdleAfterNs) ASSERT_EQ(waitLength(), kMs) << hooks.now - busyNs;
            EXPECT_EQ(waitLength(), machine.waits.idleKeyWaitNs);
            EXPECT_EQ(hooks.waits.back().wait, PacerHooks::Wait::forKey);
        };
        idleFrom(hooks.now);  // the first frame counts as drawn
        draw();
        idleFrom(hooks.now);
        hooks.now += 5 * kMs;
        pacer->noteBusy();  // taken as busy when the pacer next reads its clock
        hooks.now += 5 * kMs;
        idleFrom(hooks.now);
        EXPECT_TRUE(hooks.sleeps.empty());
    }
}

TEST_F(FramePacerTest, AKeyWaitEndsByTheWakeItIsGiven) {
    begin(kWindowWaits);
    pacer->waitForKey();
    hooks.now += FramePacer::kIdleAfterNs;  // idle from now on: waits of 1 s
    for (int64_t wakeIn : {7 * kMs, -kMs, 2000 * kMs}) {
        const int64_t from = hooks.now;
        pacer->waitForKey(from + wakeIn);
        EXPECT_EQ(hooks.waits.back().untilNs, from + std::min(wakeIn, 1000 * kMs));
    }
}

TEST_F(FramePacerTest, AProgramThatPollsWithoutWaitingIsShownAndThePageGivenBack) {
    for (const Machine& machine : kMachines) {
        SCOPED_TRACE(machine.name);
        hooks = FakeHooks{};
        begin(machine.waits);
        hooks.frames.clear();
        const int64_t start = hooks.now;
        while (hooks.now < start + 200 * kMs) {
            draw();
            pacer->afterPoll();
            hooks.now += kMs;
        }
        // A frame once the last frame and the last wait are more than two refreshes old.
        ASSERT_GE(hooks.frames.size(), 3u);
        int64_t before = start;
        for (const FakeHooks::Frame& frame : hooks.frames) {
            EXPECT_GT(frame.atNs - before, 2 * FramePacer::kDefaultRefreshPeriodNs);
            if (machine.waits.longestBusyNs == INT64_MAX) {
                EXPECT_LE(frame.atNs - before, 2 * FramePacer::kDefaultRefreshPeriodNs + kMs);
            }
            before = frame.atNs;
        }
        // The page, and only the page, is given back after 50 ms without a wait: a wait of nothing.
        if (machine.waits.longestBusyNs == INT64_MAX) {
            EXPECT_TRUE(hooks.waits.empty());
            continue;
        }
        ASSERT_EQ(hooks.waits.size(), 3u);
        int64_t lastWait = start;
        for (const FakeHooks::WaitMade& w : hooks.waits) {
            EXPECT_EQ(w.untilNs, w.fromNs);
            EXPECT_EQ(w.fromNs - lastWait, 51 * kMs);
            lastWait = w.fromNs;
        }
    }
}

TEST_F(FramePacerTest, APollRightAfterADelayLeavesTheFrameToTheNextDelay) {
    begin(kWindowWaits);
    pacer->delay(20);
    hooks.frames.clear();
    draw();
    hooks.now += kMs;
    pacer->afterPoll();
    EXPECT_TRUE(hooks.frames.empty());
    pacer->delay(20);
    EXPECT_EQ(hooks.frames.size(), 1u);
}

TEST_F(FramePacerTest, ShowIfDrawnShowsADrawingAtOnceButNotABlinkAlone) {
    pacer.emplace(platform, hooks, kWindowWaits);
    draw();
    pacer->showIfDrawn();  // not started: there is no display yet
    EXPECT_TRUE(hooks.frames.empty());
    begin(kWindowWaits, kTextMode);
    platform.text().write('A');
    pacer->showIfDrawn();  // within the refresh period of the first frame, too
    EXPECT_EQ(hooks.frames.size(), 2u);
    hooks.now += FramePacer::kCursorPhaseNs;
    pacer->showIfDrawn();
    EXPECT_EQ(hooks.frames.size(), 2u);
}

TEST_F(FramePacerTest, AFrameTheMachineNeedsWholeIsShownThoughNothingWasDrawn) {
    begin(kWindowWaits);
    hooks.now += FramePacer::kIdleAfterNs + kMs;
    pacer->waitForKey();
    EXPECT_EQ(hooks.frames.size(), 1u);
    hooks.wholeFrame = true;
    const int64_t from = hooks.now;
    pacer->waitForKey();
    EXPECT_EQ(hooks.frames.size(), 2u);
    EXPECT_EQ(hooks.frames.back().atNs, from);
}

}  // namespace
}  // namespace zm
