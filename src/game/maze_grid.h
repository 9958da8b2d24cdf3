#pragma once
// The fixed layout of the maze, the pixel-to-cell mapping and the dots of every level.
#include <cstdint>

namespace zm {
struct Game;

void initMazeGrid(Game& game);
void layDots(Game& game);
int16_t cellColumn(int16_t x);
int16_t cellRow(int16_t y);
// The pixel centre of a cell.
constexpr int16_t cellCentreX(int col) { return static_cast<int16_t>(16 * col + 4); }
constexpr int16_t cellCentreY(int row) { return static_cast<int16_t>(12 * row + 12); }
bool isPillCell(int col, int row);
// The door of the ghosts' house: the left side of the house at column 12, a one-pixel line.
inline constexpr int16_t doorX = 196;
}  // namespace zm
