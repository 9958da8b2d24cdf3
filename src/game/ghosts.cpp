// Stand-in: replaced by the real implementation.
#include "game/ghosts.h"
#include "game/game.h"

namespace zm {
void moveGhost(Game&) {}
void steerGhosts(Game&) {}
void chooseGhostDirection(Game&, int&, int&) {}
void reverseGhost(Game&) {}
void startFright(Game&) {}
}  // namespace zm
