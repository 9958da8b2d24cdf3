#pragma once
// The eaten-ghost points, the bonus items and their points labels.
#include <cstdint>

namespace zm {
struct Game;

void drawGhostPoints(Game& game, uint8_t value, int16_t x, int16_t y);
void drawBonusItem(Game& game, uint16_t level);
void drawBonusPoints(Game& game, uint16_t level);
}  // namespace zm
