// Stand-in: replaced by the real implementation.
#include "shell/colours.h"
#include "game/game.h"

namespace zm {
void setupColours(Game& g) { g.state.colours.graphicsMode = g.state.lastKey == 'c' ? 16 : 15; }
}  // namespace zm
