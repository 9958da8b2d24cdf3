// Stand-in: replaced by the real implementation.
#include "gfx/life_icons.h"
#include "game/game.h"

namespace zm {
int lifeIconColumn(int player, int index) { return player == 1 ? 15 + 2 * index : 58 - 2 * index; }
void drawLifeIcon(Game&, int, int) {}
}  // namespace zm
