// Stand-in: replaced by the real implementation.
#include "game/game_loop.h"
#include "game/game.h"

namespace zm {
void runGame(Game& g) { g.state.gameOver = true; }
void levelEndFlash(Game&) {}
void checkCollisions(Game&) {}
}  // namespace zm
