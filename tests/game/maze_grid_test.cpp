/*
 * Checks which maze cells are wall, dot, pill or open at the start of a level, and how pixel
 * positions map to cells. initMazeGrid runs first and leaves the dot cells as walls; layDots then
 * fills them in, raises the level by one and clears dotsEaten. Rows are compared as text with the
 * printed grid, where row -1 has index 0.
 */
#include "game/maze_grid.h"

#include <gtest/gtest.h>
#include <string>

#include "game/game.h"
#include "support/fake_platform.h"

namespace zm::testing {
namespace {

// The grid at every level start, rows -1..29: '#' wall, '.' dot, 'O' pill, '_' open.
constexpr const char* kLevelStartGrid[] = {
    "______________________________________", "#################_####################",
    "#..O.....########_########...O###....#", "#.###.##.########_########.##.....##.#",
    "#.###.##.########_########.######.##.#", "#.###.##.########_########.######.##.#",
    "#.................................##.#", "#.###.###########_########.##.######.#",
    "#.###.###########_########.##.######.#", "#.###....##_______________.##.....##.#",
    "#.###.##.##_###########_##.##.###.##.#", "#.###.##.##_#_________#_##.##.###.##.#",
    "#.###.##.##_#_________#_##.##.###.##.#", "#.....##..._#_________#_##....###....#",
    "#####.#####_#_________#_#####_######.#", "#####.#####_#_________#_#####_######.#",
    "#####.#####_#_________#_#####_######.#", "#.....##..._#_________#_##....###....#",
    "#.###.##.##_#_________#_##.##.###.##.#", "#.###.##.##_#_________#_##.##.###.##.#",
    "#.###.##.##_###########_##.##.###.##.#", "#.###....##_______________.##.....##.#",
    "#.###.###########_########.##.######.#", "#.###.###########_########.##.######.#",
    "#.................................##.#", "#.###.##.########_########.######.##.#",
    "#.###.##.########_########.######.##.#", "#.###.##.########_########.##.....##.#",
    "#..O.....########_########...O###....#", "#################_####################",
    "______________________________________",
};

// A pill has the same cell value as a dot and differs only by its place, so isPillCell is asked
// only while the cell is still a dot; an eaten pill prints '_'. An unknown value prints '?', which
// matches nothing in the printed grid.
std::string rowText(const MazeGrid& grid, int row) {
    std::string s;
    for (int col = 0; col < kGridColumns; ++col) {
        switch (grid.at(col, row)) {
            case cellWall: s += '#'; break;
            case cellDot: s += isPillCell(col, row) ? 'O' : '.'; break;
            case cellOpen: s += '_'; break;
            default: s += '?';
        }
    }
    return s;
}

// platform must stay declared before game: members are built in that order, and game is
// constructed from it.
struct Level {
    FakePlatform platform;
    Game game{platform};
    Level() { initMazeGrid(game); }
};

TEST(MazeGrid, LevelStartIsThePrintedGrid) {
    Level l;
    l.game.state.level = 4;
    layDots(l.game);
    int counts[3] = {};
    for (int row = kGridFirstRow; row <= kGridLastRow; ++row) {
        EXPECT_EQ(rowText(l.game.state.grid, row), kLevelStartGrid[row + 1]) << "row " << row;
        // The cell value itself is the index, so the three kinds must stay within 0 to 2. The
        // totals below cover 31 rows of 38 cells: 684 + 268 + 226 = 1178.
        for (int col = 0; col < kGridColumns; ++col) ++counts[l.game.state.grid.at(col, row)];
    }
    EXPECT_EQ(counts[cellWall], 684);
    EXPECT_EQ(counts[cellDot], 268);
    EXPECT_EQ(counts[cellOpen], 226);
    EXPECT_EQ(l.game.state.level, 5);
    EXPECT_EQ(l.game.state.dotsEaten, 0);
}

TEST(MazeGrid, DotsAreLaidInYellowAndEveryLevelRefillsThem) {
    Level l;
    l.game.state.lastKey = 'c';
    l.game.state.colours.colYellow = 14;
    layDots(l.game);
    // x = 16 * 2 + 4 = 36 and y = 12 * 1 + 12 = 24.
    EXPECT_EQ(l.platform.framebuffer().at(36, 24), 14);  // centre of the dot at (2, 1)
    MazeGrid& grid = l.game.state.grid;
    grid.at(2, 1) = cellOpen;    // eaten
    grid.at(29, 27) = cellOpen;  // a pill eaten
    l.game.state.dotsEaten = 2;
    layDots(l.game);
    EXPECT_EQ(rowText(grid, 1), kLevelStartGrid[2]);
    EXPECT_EQ(rowText(grid, 27), kLevelStartGrid[28]);
    EXPECT_EQ(l.game.state.dotsEaten, 0);
    EXPECT_EQ(l.game.state.level, 2);
}

TEST(MazeGrid, InitFixesWallsAndOpenCellsWithoutDots) {
    Level l;
    const MazeGrid& grid = l.game.state.grid;
    EXPECT_EQ(rowText(grid, -1), kLevelStartGrid[0]);
    EXPECT_EQ(rowText(grid, 29), kLevelStartGrid[30]);
    EXPECT_EQ(grid.at(17, 0), cellOpen);
    EXPECT_EQ(grid.at(17, 5), cellOpen);   // crossed by the dot corridor only once dots are laid
    EXPECT_EQ(grid.at(12, 14), cellWall);  // the door
    EXPECT_EQ(grid.at(29, 14), cellWall);  // the start column opens with the first dots
    // A dot cell also counts as wall until layDots has run.
    EXPECT_EQ(grid.at(1, 1), cellWall);
}

struct MapCase {
    int16_t in;
    int16_t out;
};

TEST(MazeGrid, PixelToCellMappingTruncatesTowardZero) {
    // Cell centres lie at y = 12 * row + 12. For y 1, (1 - 12) / 12 truncates to row 0, where
    // rounding down would give -1; y 0 gives exactly -1.
    for (auto [y, row] : {MapCase{5, 0}, {0, -1}, {1, 0}, {23, 0}, {24, 1}, {12, 0}, {35, 1}, {36, 2}, {348, 28}}) {
        EXPECT_EQ(cellRow(y), row) << "y " << y;
    }
    // Centres lie at x = 16 * col + 4, so 19 gives 15 / 16 = 0 and 20 gives 16 / 16 = 1.
    for (auto [x, col] : {MapCase{4, 0}, {19, 0}, {20, 1}, {276, 17}, {596, 37}}) {
        EXPECT_EQ(cellColumn(x), col) << "x " << x;
    }
}

}  // namespace
}  // namespace zm::testing
