// Stand-in: replaced by the real implementation.
#include "game/players.h"
#include "game/game.h"

namespace zm {
void handleKeys(Game&) {}
void movePlayer(Game&) {}
void playerStepOdd(Game&) {}
void playerStepEven(Game&) {}
int32_t bonusValue(uint16_t) { return 0; }
}  // namespace zm
