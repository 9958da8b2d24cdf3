// Stand-in: replaced by the real implementation.
#include "gfx/maze_drawing.h"
#include "game/game.h"

namespace zm {
void drawWalls(Game&) {}
void placeDot(Game& g, int16_t col, int16_t row) { g.state.grid.at(col, row) = cellDot; }
void drawPowerPill(Game&, int16_t, int16_t) {}
void blinkPowerPills(Game&) {}
}  // namespace zm
