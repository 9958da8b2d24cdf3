// Stand-in: replaced by the real implementation.
#include "gfx/labels.h"
#include "game/game.h"

namespace zm {
void drawPlayerLabel(Game&, int) {}
void drawHiScoreLabel(Game&) {}
void drawPageLabel(Game&) {}
void drawReadyLabel(Game&, int) {}
void drawGameOverLabel(Game&, int) {}
void drawDigit(Game&, int, int, int) {}
void drawNumber(Game&, int32_t, int32_t, int) {}
void drawLevelNumber(Game&, uint16_t) {}
}  // namespace zm
