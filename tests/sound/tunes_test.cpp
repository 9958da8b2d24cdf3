/*
 * Runs the two tunes and the note lookup against a platform whose clock moves only by delays, and
 * checks the speaker requests they leave behind. A tune is played into a log, the log is reduced
 * to the stretches of pitch a listener would hear, and these are compared with a score written out
 * by hand. The raw log is checked as well, because silences and rests leave no stretch of their
 * own.
 */
#include "sound/tunes.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "support/fake_platform.h"

namespace zm {
namespace {

using testing::FakePlatform;

// The note scale as the game's music is written against it.
const std::map<int, int> kPrintedScale = {
    {28, 277}, {29, 294}, {31, 330}, {32, 349}, {35, 415}, {36, 440}, {38, 494},
    {39, 523}, {40, 554}, {41, 587}, {42, 622}, {43, 659}, {47, 831},
};

// What one hears: stretches of one pitch, from a speaker that ignores requests of 18 Hz or less.
struct Heard {
    int64_t start;
    int64_t length;
    int hz;
    bool operator==(const Heard&) const = default;
};

// Zero-length stretches are dropped, and a repeated request for the current pitch does not split
// one. For example, silence at 0, 415 Hz at 20 and silence at 100 give one stretch with start 20,
// length 80.
std::vector<Heard> heardFrom(const std::vector<FakePlatform::SpeakerEvent>& log, int64_t end) {
    std::vector<Heard> heard;
    int current = 0;
    int64_t since = 0;
    auto change = [&](int64_t at, int hz) {
        if (hz == current) return;
        if (current != 0 && at > since) heard.push_back({since, at - since, current});
        current = hz;
        since = at;
    };
    for (const auto& e : log) {
        // A request of 1 to 18 Hz is skipped, not taken as silence, so the pitch before it sounds
        // on.
        if (e.hz == 0 || e.hz > 18) change(e.ms, e.hz);
    }
    // A tone still on when the log ends is closed here; without this it would be missing from the
    // result.
    change(end, 0);
    return heard;
}

struct Played {
    int64_t duration;
    std::vector<FakePlatform::SpeakerEvent> log;
};

// Each call gets a fresh platform starting at 0 ms, so its final clock reading is the tune's
// duration.
Played play(void (*tune)(Platform&, uint8_t), uint8_t speed) {
    FakePlatform platform;
    tune(platform, speed);
    return {platform.now, platform.speaker};
}

// Notes in order, 0 for a rest, each with its sounding length in ms after gameSpeed ms of silence.
std::vector<Heard> expectedHearing(const std::vector<std::pair<int, int>>& score, int speed) {
    std::vector<Heard> heard;
    int64_t t = 0;
    for (auto [note, length] : score) {
        // The silence comes before the note, so two equal notes in a row stay separate stretches.
        // A rest only moves the time on.
        t += speed;
        if (note != 0) heard.push_back({t, length, kPrintedScale.at(note)});
        t += length;
    }
    return heard;
}

TEST(NoteFrequency, MatchesThePrintedScale) {
    FakePlatform platform;
    for (auto [note, hz] : kPrintedScale) EXPECT_EQ(noteFrequency(platform, 0, static_cast<uint8_t>(note)), hz) << note;
}

TEST(NoteFrequency, SilencesAndWaitsGameSpeedEvenForARest) {
    FakePlatform platform;
    platform.sound(440);
    EXPECT_EQ(noteFrequency(platform, 37, 0), 0);
    EXPECT_EQ(noteFrequency(platform, 37, 36), 440);
    // No 440 Hz event follows the second call: the frequency is only returned, and starting the
    // tone is left to the caller.
    EXPECT_EQ(platform.speaker, (std::vector<FakePlatform::SpeakerEvent>{{0, 440}, {0, 0}, {37, 0}}));
    EXPECT_EQ(platform.now, 74);
}

TEST(LevelStartTune, AtSpeed20PlaysThirtyTwoSlotsInThreePointTwoSeconds) {
    const int n = 80;  // 4 x gameSpeed
    const std::vector<std::pair<int, int>> score = {
        {35, n}, {47, n}, {42, n}, {39, n}, {47, n}, {42, n}, {39, n}, {0, n},  {36, n}, {0, n},  {43, n},
        {40, n}, {0, n},  {43, n}, {40, n}, {0, n},  {35, n}, {47, n}, {42, n}, {39, n}, {47, n}, {42, n},
        {39, n}, {0, n},  {38, n}, {39, n}, {40, n}, {41, n}, {42, n}, {43, n}, {47, n}, {0, n},
    };
    Played tune = play(playLevelStartTune, 20);
    EXPECT_EQ(tune.duration, 3200);
    EXPECT_EQ(heardFrom(tune.log, tune.duration), expectedHearing(score, 20));
    // Every slot starts by silencing and asks for its tone after the leading silence; a rest asks
    // for 0 Hz. The tune leaves the speaker off.
    ASSERT_EQ(tune.log.size(), 2u * 32 + 1);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(tune.log[2 * i], (FakePlatform::SpeakerEvent{int64_t(100 * i), 0})) << i;
        EXPECT_EQ(tune.log[2 * i + 1].ms, int64_t(100 * i + 20)) << i;
    }
    // Slot 7 has its tone request at index 2 x 7 + 1 = 15.
    EXPECT_EQ(tune.log[15].hz, 0) << "the fourth slot of the second bar is a rest";
    EXPECT_EQ(tune.log.back(), (FakePlatform::SpeakerEvent{3200, 0}));
}

TEST(GameOverTune, AtSpeed20PlaysElevenNotesInTwoPointFiveTwoSeconds) {
    const int longNote = 340, middle = 220, shortNote = 100;  // 18, 12 and 6 x 20 with the silence
    const std::vector<std::pair<int, int>> score = {
        {29, longNote}, {29, middle},    {29, shortNote}, {29, longNote},  {32, middle},   {31, shortNote},
        {31, middle},   {29, shortNote}, {29, middle},    {28, shortNote}, {29, longNote},
    };
    Played tune = play(playGameOverTune, 20);
    // Three long, four middle and four short notes: 3 x 360 + 4 x 240 + 4 x 120 = 2520.
    EXPECT_EQ(tune.duration, 2520);
    EXPECT_EQ(heardFrom(tune.log, tune.duration), expectedHearing(score, 20));
    ASSERT_EQ(tune.log.size(), 2u * 11 + 1);
    EXPECT_EQ(tune.log.back(), (FakePlatform::SpeakerEvent{2520, 0}));
}

TEST(Tunes, LengthsScaleWithGameSpeed) {
    // Speed 0 must take no time at all, and 255 is the largest a uint8_t holds; there the first
    // tune lasts 160 x 255 = 40800 ms, more than a signed 16-bit count could hold.
    for (int speed : {0, 1, 54, 100, 255}) {
        EXPECT_EQ(play(playLevelStartTune, uint8_t(speed)).duration, 160 * speed) << speed;
        EXPECT_EQ(play(playGameOverTune, uint8_t(speed)).duration, 126 * speed) << speed;
    }
}

}  // namespace
}  // namespace zm
