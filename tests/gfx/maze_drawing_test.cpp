#include "gfx/maze_drawing.h"

#include <gtest/gtest.h>

#include "canvas.h"
#include "dot_art.h"
#include "game/maze_grid.h"

namespace zm::testing {
namespace {

// Walkable for the wall outlines: a corridor cell of the maze or the tunnel's ends. The border
// rows count as solid ground elsewhere, and so does everything left and right of the grid.
bool walkable(const MazeGrid& grid, int col, int row) {
    if (col < 0 || col >= kGridColumns) return false;
    if (row < 0 || row > 28) return col == 17;
    return !grid.isWall(col, row);
}

bool isDoor(int col, int row) { return col == 12 && row >= 12 && row < 16; }

// The walls worked out from the grid alone: a line joins the centres of two neighbouring wall
// cells wherever a walkable cell lies beside that join, on one side or the other.
Expected wallsFromGrid(const MazeGrid& grid, uint8_t white) {
    Expected want;
    for (int col = 0; col < kGridColumns; ++col) {
        for (int row = 0; row <= 28; ++row) {
            if (!grid.isWall(col, row)) continue;
            const int x = cellCentreX(col);
            const int y = cellCentreY(row);
            if (col + 1 < kGridColumns && grid.isWall(col + 1, row) &&
                (walkable(grid, col, row - 1) || walkable(grid, col + 1, row - 1) || walkable(grid, col, row + 1) ||
                 walkable(grid, col + 1, row + 1))) {
                want.fill(x - 1, y - 1, x + 17, y + 1, white);
            }
            if (row + 1 <= 28 && grid.isWall(col, row + 1) && !isDoor(col, row) &&
                (walkable(grid, col - 1, row) || walkable(grid, col - 1, row + 1) || walkable(grid, col + 1, row) ||
                 walkable(grid, col + 1, row + 1))) {
                want.fill(x - 2, y, x + 2, y + 12, white);
            }
        }
    }
    want.fill(196, 156, 196, 204, white);
    return want;
}

// The grid of a level start, with its corridors open.
MazeGrid levelGrid() {
    Canvas c;
    initMazeGrid(c.game);
    layDots(c.game);
    return c.game.state.grid;
}

TEST(MazeDrawing, WallsAreTheLinesAlongEveryWallFacingACorridor) {
    Canvas c;
    initMazeGrid(c.game);
    drawWalls(c.game.screen, c.game.state.colours);
    EXPECT_TRUE(sameScreen(c.fb(), wallsFromGrid(levelGrid(), 15)));
    EXPECT_EQ(c.game.screen.colour(), 15);  // the labels after the walls rely on white
    EXPECT_EQ((touchedBox(c.fb())), (std::array<int, 4>{2, 11, 598, 349}));
}

TEST(MazeDrawing, WallCornersAreCutByOnePixel) {
    Canvas c;
    initMazeGrid(c.game);
    drawWalls(c.game.screen, c.game.state.colours);
    // Outer corner of the maze at (4, 12), and a box corner at (36, 36): the outermost pixel
    // stays, its neighbours along both lines are wall.
    for (auto [x, y] : {std::pair{2, 11}, {34, 35}, {70, 35}, {34, 61}, {70, 61}}) {
        EXPECT_EQ(c.at(x, y), kGround) << x << "," << y;
        EXPECT_EQ(c.at(x + (x < 50 ? 1 : -1), y), 15) << x << "," << y;
        EXPECT_EQ(c.at(x, y + (y < 50 ? 1 : -1)), 15) << x << "," << y;
    }
}

TEST(MazeDrawing, DotsAndPillsFollowTheGrid) {
    Canvas c;
    initMazeGrid(c.game);
    drawWalls(c.game.screen, c.game.state.colours);
    layDots(c.game);
    Expected want = wallsFromGrid(c.game.state.grid, 15);
    for (int col = 0; col < kGridColumns; ++col) {
        for (int row = 0; row <= 28; ++row) {
            if (!c.game.state.grid.isDot(col, row)) continue;
            const int x = cellCentreX(col);
            const int y = cellCentreY(row);
            if (isPillCell(col, row)) {
                want.art(x - 5, y - 4, kPillArt, {{'#', 14}});
            } else {
                want.art(x - 2, y - 2, kDotArt, {{'#', 14}});
            }
        }
    }
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

}  // namespace
}  // namespace zm::testing
