#pragma once
// The game's random generator, seeded with the level number at every level start.
#include <cstdint>

namespace zm {
struct GameState;

// Advances the seed, then returns its high 16 bits modulo n (0 for n = 0).
uint16_t randomBelow(GameState& state, uint16_t n);
}  // namespace zm
