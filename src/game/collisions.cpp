// Stand-in: replaced by the real implementation.
#include "game/collisions.h"
#include "game/game.h"

namespace zm {
void eatGhost(Game&) {}
void playDeath(Game&) {}
void loseLife(Game&) {}
}  // namespace zm
