#pragma once
// Where the maze stands on the screen: the pixel centre of every cell, and the door's line.
#include <cstdint>

namespace zm {

constexpr int16_t cellCentreX(int col) { return static_cast<int16_t>(16 * col + 4); }
constexpr int16_t cellCentreY(int row) { return static_cast<int16_t>(12 * row + 12); }
// The door of the ghosts' house: the left side of the house at column 12, a one-pixel line.
inline constexpr int16_t kDoorX = 196;

}  // namespace zm
