// The window's waits for the frame pacer: SDL's event wait has whole milliseconds, so a wait in a
// delay rounds down (its precise sleep does the rest) and a key wait rounds up.
#include "platform/sdl/window_pacing.h"

#include <gtest/gtest.h>

#include "platform/sdl/timing_trace.h"
#include "support/fake_platform.h"

namespace zm {
namespace {

TEST(WindowPacing, EventWaitsInADelayEndByTheirWakeAndKeyWaitsAtOrAfterIt) {
    struct Case {
        PacerHooks::Wait wait;
        int64_t forNs;
        int ms;
    };
    using Wait = PacerHooks::Wait;
    const Case cases[] = {
        {Wait::inDelay, 5900000, 5}, {Wait::inDelay, 5000000, 5}, {Wait::inDelay, 400000, 1},
        {Wait::inDelay, -300000, 1}, {Wait::forKey, 5100000, 6},  {Wait::forKey, 5000000, 5},
        {Wait::forKey, 1, 1},        {Wait::forKey, 0, 0},        {Wait::forKey, -2500000, 0},
    };
    testing::FakePlatform platform;
    TimingTrace timing;
    int waitedMs = -1;
    WindowPacing pacing(platform, timing, [&](int ms) { waitedMs = ms; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forNs);
        const int64_t now = 7000000000;
        pacing.waitUntil(now, now + c.forNs, c.wait);
        EXPECT_EQ(waitedMs, c.ms);
    }
}

}  // namespace
}  // namespace zm
