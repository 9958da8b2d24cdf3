#include "sound/tunes.h"

#include <array>
#include <cmath>

#include "platform/platform.h"

namespace zm {

namespace {

// The twelfth root of two as the game stores it; note n is n such steps above 55 Hz.
constexpr double kSemitoneRatio = 1.059463094399689;
constexpr double kBaseHz = 55.0;
constexpr uint8_t kRest = 0;

// Played after the ready label of a game's first level; every note one noteLength long.
constexpr std::array<uint8_t, 32> kLevelStartNotes = {
    35, 47, 42, 39, 47, 42, 39, kRest, 36, kRest, 43, 40, kRest, 43, 40, kRest,
    35, 47, 42, 39, 47, 42, 39, kRest, 38, 39,    40, 41, 42,    43, 47, kRest,
};

enum class Length : uint8_t { shortNote, middleNote, longNote };

struct TimedNote {
    uint8_t note;
    Length length;
};

constexpr std::array<TimedNote, 11> kGameOverNotes = {{
    {29, Length::longNote},
    {29, Length::middleNote},
    {29, Length::shortNote},
    {29, Length::longNote},
    {32, Length::middleNote},
    {31, Length::shortNote},
    {31, Length::middleNote},
    {29, Length::shortNote},
    {29, Length::middleNote},
    {28, Length::shortNote},
    {29, Length::longNote},
}};

// A rest asks for a 0 Hz tone, which the speaker ignores: it stays off for the whole slot.
void playNote(Platform& platform, uint8_t gameSpeed, uint8_t note, uint16_t duration) {
    uint16_t hz = noteFrequency(platform, gameSpeed, note);
    platform.sound(hz);
    platform.delay(duration);
}

}  // namespace

uint16_t noteFrequency(Platform& platform, uint8_t gameSpeed, uint8_t note) {
    // Every note begins with gameSpeed ms of silence, which keeps repeated notes apart.
    platform.noSound();
    platform.delay(gameSpeed);
    if (note == kRest) return 0;
    double factor = 1.0;
    for (uint8_t i = 0; i < note; ++i) factor *= kSemitoneRatio;
    return static_cast<uint16_t>(std::lround(factor * kBaseHz));
}

void playLevelStartTune(Platform& platform, uint8_t gameSpeed) {
    const uint16_t noteLength = static_cast<uint16_t>(4 * gameSpeed);
    for (uint8_t note : kLevelStartNotes) playNote(platform, gameSpeed, note, noteLength);
    platform.noSound();
}

void playGameOverTune(Platform& platform, uint8_t gameSpeed) {
    const uint16_t speed = gameSpeed;
    const uint16_t noteLength = static_cast<uint16_t>(5 * speed);
    // With each note's leading silence these last 18, 12 and 6 times gameSpeed.
    auto duration = [&](Length length) -> uint16_t {
        switch (length) {
            case Length::longNote: return static_cast<uint16_t>(3 * noteLength + 2 * speed);
            case Length::middleNote: return static_cast<uint16_t>(2 * noteLength + speed);
            case Length::shortNote: break;
        }
        return noteLength;
    };
    for (const TimedNote& n : kGameOverNotes) playNote(platform, gameSpeed, n.note, duration(n.length));
    platform.noSound();
}

}  // namespace zm
