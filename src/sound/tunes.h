#pragma once
// The note scale and the two tunes.
#include <cstdint>

namespace zm {
class Platform;

// Turns the speaker off, waits gameSpeed ms, and returns the note's frequency (0 for a rest).
uint16_t noteFrequency(Platform& platform, uint8_t gameSpeed, uint8_t note);
// The tunes, their notes and silences measured in gameSpeed; both end with the speaker off.
void playLevelStartTune(Platform& platform, uint8_t gameSpeed);
void playGameOverTune(Platform& platform, uint8_t gameSpeed);
}  // namespace zm
