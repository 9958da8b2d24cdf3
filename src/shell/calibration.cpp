// Stand-in: replaced by the real implementation.
#include "shell/calibration.h"
#include "game/game.h"

namespace zm {
void calibrateSpeed(Game& g) { g.state.gameSpeed = 54; }
}  // namespace zm
