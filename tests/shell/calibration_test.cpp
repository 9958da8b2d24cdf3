/*
 * Runs calibrateSpeed against a clock that returns prepared times and a speaker that counts its
 * calls. The calibration reads the clock, makes its tone pairs and reads the clock again; the
 * elapsed time becomes game.state.gameSpeed. Because the times are scripted, the results do not
 * depend on the machine running the tests.
 */
#include "shell/calibration.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "game/game.h"
#include "support/fake_platform.h"

namespace zm {
namespace {

// A clock that reads the given times in turn, and a speaker that only counts its calls.
class ScriptedClock : public testing::FakePlatform {
public:
    explicit ScriptedClock(std::vector<TimeOfDay> times) : times_(std::move(times)) {}

    TimeOfDay timeOfDay() override {
        ++clockReads;
        // at() throws once the list is used up, so a calibration that read the clock more often
        // than planned would fail.
        return times_.at(next_++);
    }
    void sound(int hz) override {
        // Together with noSound this demands strict alternation from the first call on; equal
        // totals alone would not reveal two tones in a row.
        if (hz != 1 || lastWasSound_) outOfPattern = true;
        lastWasSound_ = true;
        ++tones;
    }
    void noSound() override {
        if (!lastWasSound_) outOfPattern = true;
        lastWasSound_ = false;
        ++silences;
    }

    int clockReads = 0;
    int tones = 0;
    int silences = 0;
    bool outOfPattern = false;

private:
    std::vector<TimeOfDay> times_;
    size_t next_ = 0;
    bool lastWasSound_ = false;
};

uint8_t calibrateBetween(TimeOfDay start, TimeOfDay end) {
    ScriptedClock platform({start, end});
    Game game(platform);
    calibrateSpeed(game);
    return game.state.gameSpeed;
}

TEST(CalibrateSpeed, TimesOneHundredThousandInaudibleSpeakerPairs) {
    ScriptedClock platform({{12, 0, 0, 0}, {12, 0, 0, 0}});
    Game game(platform);
    calibrateSpeed(game);
    EXPECT_EQ(platform.clockReads, 2);
    EXPECT_EQ(platform.tones, 100000);
    EXPECT_EQ(platform.silences, 100000);
    EXPECT_FALSE(platform.outOfPattern) << "each pair is a 1 Hz start followed by a stop";
}

struct Case {
    const char* what;
    TimeOfDay start;
    TimeOfDay end;
    int speed;
};

TEST(CalibrateSpeed, SpeedFromElapsedTime) {
    // The speed is 54 less 20 for each second, rounded: 2.67 s gives 53.4, so 53 and speed 1; 2.68
    // s gives 53.6, so 54 and 0. Slower times stay at 0. Across midnight the negative time escapes
    // that floor: a day is 1728000 steps, an exact multiple of 256, so three seconds leave 54 - 60
    // = -6, which is 250 in a byte.
    const Case cases[] = {
        {"no measurable time", {12, 0, 0, 0}, {12, 0, 0, 0}, 54},
        {"1/100 s rounds to 0", {12, 0, 0, 0}, {12, 0, 0, 1}, 54},
        {"2/100 s rounds to 0", {12, 0, 0, 0}, {12, 0, 0, 2}, 54},
        {"3/100 s rounds up to 1", {12, 0, 0, 0}, {12, 0, 0, 3}, 53},
        {"one second", {12, 0, 0, 0}, {12, 0, 1, 0}, 34},
        {"2.67 s, the slowest that still waits", {12, 0, 0, 0}, {12, 0, 2, 67}, 1},
        {"2.68 s gives no wait", {12, 0, 0, 0}, {12, 0, 2, 68}, 0},
        {"far too slow still gives 0", {12, 0, 0, 0}, {12, 5, 0, 0}, 0},
        {"a minute changes during the loop", {12, 0, 59, 50}, {12, 1, 0, 50}, 34},
        {"an hour changes during the loop", {9, 59, 59, 50}, {10, 0, 0, 50}, 34},
        {"late in the day", {23, 59, 58, 0}, {23, 59, 59, 0}, 34},
        // Across midnight the elapsed time is about minus a day; 54 - r keeps its low 8 bits.
        {"one second across midnight", {23, 59, 59, 50}, {0, 0, 0, 50}, 34},
        {"three seconds across midnight", {23, 59, 58, 50}, {0, 0, 1, 50}, 250},
    };
    for (const Case& c : cases) EXPECT_EQ(calibrateBetween(c.start, c.end), c.speed) << c.what;
}

}  // namespace
}  // namespace zm
