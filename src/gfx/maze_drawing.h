#pragma once
// The maze's walls and door, the dots and power pills, and the pills' blinking.
#include <cstdint>

namespace zm {
struct Game;

void drawWalls(Game& game);
// Draws the cell's dot (or its power pill on a pill cell) in the current colour and marks the cell cellDot.
void placeDot(Game& game, int16_t col, int16_t row);
void drawPowerPill(Game& game, int16_t col, int16_t row);
void blinkPowerPills(Game& game);
}  // namespace zm
