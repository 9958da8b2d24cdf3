// Stand-in: replaced by the real implementation.
#include "game/maze_grid.h"
#include "game/game.h"

namespace zm {
void initMazeGrid(Game&) {}
void layDots(Game& g) { g.state.dotsEaten = 0; ++g.state.level; }
int16_t cellColumn(int16_t x) { return static_cast<int16_t>((x - 4) / 16); }
int16_t cellRow(int16_t y) { return static_cast<int16_t>((y - 12) / 12); }
bool isPillCell(int col, int row) { return (col == 3 || col == 29) && (row == 1 || row == 27); }
}  // namespace zm
