// Stand-in: replaced by the real implementation.
#include "game/ghost_drawing.h"
#include "game/game.h"

namespace zm {
void drawGhost(Game&) {}
}  // namespace zm
