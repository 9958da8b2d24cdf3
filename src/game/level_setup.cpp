// Stand-in: replaced by the real implementation.
#include "game/level_setup.h"
#include "shell/main_flow.h"
#include "game/game.h"

namespace zm {
void setupLevel(Game& g) { setVideoMode(g, g.state.colours.graphicsMode); }
}  // namespace zm
