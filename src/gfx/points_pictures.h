#pragma once
// The eaten-ghost points, the bonus items and their points labels.
#include <cstdint>

namespace zm {
class Screen;
struct ColourScheme;

// The points of an eaten ghost (value 2, 4, 8 or 16 hundreds) around (x, y), in colWhite (left
// current); any other value draws nothing.
void drawGhostPoints(Screen& screen, const ColourScheme& colours, uint8_t value, int16_t x, int16_t y);
// The level's bonus item in its two colours, and its points label in colWhite, at the bonus place.
void drawBonusItem(Screen& screen, const ColourScheme& colours, uint16_t level);
void drawBonusPoints(Screen& screen, const ColourScheme& colours, uint16_t level);
}  // namespace zm
