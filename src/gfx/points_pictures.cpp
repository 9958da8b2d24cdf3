// Stand-in: replaced by the real implementation.
#include "gfx/points_pictures.h"
#include "game/game.h"

namespace zm {
void drawGhostPoints(Game&, uint8_t, int16_t, int16_t) {}
void drawBonusItem(Game&, uint16_t) {}
void drawBonusPoints(Game&, uint16_t) {}
}  // namespace zm
