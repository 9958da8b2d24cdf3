#pragma once
// The maze's walls and door, and the pictures of a dot and a power pill.
#include <cstdint>

namespace zm {
class Screen;
struct ColourScheme;

// Every wall and the door in colWhite, which stays current.
void drawWalls(Screen& screen, const ColourScheme& colours);
// A dot or a power pill on the cell's centre, in the current colour.
void drawDot(Screen& screen, int16_t col, int16_t row);
void drawPowerPill(Screen& screen, int16_t col, int16_t row);
}  // namespace zm
