#pragma once
// The dots and power pills as the grid holds them and the screen shows them.
#include <cstdint>

namespace zm {
struct Game;

// Draws the cell's dot (or its power pill on a pill cell) in the current colour and marks the cell cellDot.
void placeDot(Game& game, int16_t col, int16_t row);
// The pills' blink: the uneaten ones light up in colYellow at tick 12 of every 16, and every
// pill place goes colBlack at tick 0.
void blinkPowerPills(Game& game);
}  // namespace zm
