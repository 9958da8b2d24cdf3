// Stand-in: replaced by the real implementation.
#include "game/bonus.h"
#include "game/game.h"

namespace zm {
void updateGhostPoints(Game&) {}
void updateBonus(Game&) {}
}  // namespace zm
