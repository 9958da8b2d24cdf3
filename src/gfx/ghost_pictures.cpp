// Stand-in: replaced by the real implementation.
#include "gfx/ghost_pictures.h"
#include "game/game.h"

namespace zm {
void drawNormalGhost(Game&, int16_t, int16_t, uint8_t, GhostLook, SkirtFrame) {}
void drawFrightenedGhost(Game&, int16_t, int16_t, SkirtFrame) {}
void drawGhostEyes(Game&, int16_t, int16_t) {}
}  // namespace zm
