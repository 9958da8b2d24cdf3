#pragma once
// The note scale and the two tunes.
#include <cstdint>

namespace zm {
struct Game;

// Turns the speaker off, waits gameSpeed ms, and returns the note's frequency (0 for a rest).
uint16_t noteFrequency(Game& game, uint8_t note);
void playLevelStartTune(Game& game);
void playGameOverTune(Game& game);
}  // namespace zm
