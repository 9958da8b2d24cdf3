#pragma once
// The maze as a grid of cells: 38 columns (0..37) by 31 rows (-1..29), one code per cell.
#include <array>
#include <cstdint>

namespace zm {

inline constexpr uint8_t cellWall = 0;
inline constexpr uint8_t cellDot = 1;
inline constexpr uint8_t cellOpen = 2;

inline constexpr int kGridColumns = 38;
inline constexpr int kGridFirstRow = -1;
inline constexpr int kGridLastRow = 29;
inline constexpr int kGridRows = kGridLastRow - kGridFirstRow + 1;

struct MazeGrid {
    // Indexed by column first, then row; row -1 is stored first.
    std::array<std::array<uint8_t, kGridRows>, kGridColumns> cells{};

    uint8_t& at(int col, int row) { return cells[col][row - kGridFirstRow]; }
    uint8_t at(int col, int row) const { return cells[col][row - kGridFirstRow]; }
    bool isWall(int col, int row) const { return at(col, row) == cellWall; }
    bool isDot(int col, int row) const { return at(col, row) == cellDot; }
};

}  // namespace zm
