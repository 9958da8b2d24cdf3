#pragma once
// The fixed layout of the maze, the pixel-to-cell mapping and the dots of every level.
#include <cstdint>

#include "gfx/maze_geometry.h"

namespace zm {
struct Game;

void initMazeGrid(Game& game);
void layDots(Game& game);
int16_t cellColumn(int16_t x);
int16_t cellRow(int16_t y);
bool isPillCell(int col, int row);
}  // namespace zm
