/*
 * Draws dots and power pills on a test canvas and compares the whole screen with a picture built
 * from the same art, so stray pixels fail too. The grid decides which pills are drawn, and the
 * tick counter decides when.
 */
#include "game/dots.h"

#include <gtest/gtest.h>

#include "game/maze_grid.h"
#include "gfx/canvas.h"
#include "gfx/dot_art.h"

namespace zm::testing {
namespace {

// Cell (3, 1) has its centre at (52, 24), so the pill's art starts 5 left and 4 above, at (47,
// 20).
TEST(Dots, PlaceDotPicksThePillOnPillCellsAndMarksTheCellEvenWhenErasing) {
    Canvas c;
    initMazeGrid(c.game);
    c.game.screen.setColour(14);
    placeDot(c.game, 3, 1);
    placeDot(c.game, 3, 2);
    Expected want;
    want.art(47, 20, kPillArt, {{'#', 14}});
    want.art(50, 34, kDotArt, {{'#', 14}});
    EXPECT_TRUE(sameScreen(c.fb(), want));

    c.game.screen.setColour(0);
    placeDot(c.game, 3, 2);
    want.art(50, 34, kDotArt, {{'#', 0}});
    EXPECT_TRUE(sameScreen(c.fb(), want));
    EXPECT_EQ(c.game.state.grid.at(3, 2), cellDot);
}

TEST(Dots, PillsBlinkOnUneatenCellsAndBlankAllFourPlaces) {
    Canvas c;
    initMazeGrid(c.game);
    MazeGrid& grid = c.game.state.grid;
    grid.at(3, 1) = cellDot;
    grid.at(29, 27) = cellDot;
    grid.at(29, 1) = cellOpen;  // eaten
    grid.at(3, 27) = cellOpen;  // eaten

    // 124 leaves 12 modulo 16, the drawing phase; 11, 13 and 15 change nothing, and 128 leaves 0,
    // the blanking phase.
    c.game.state.tickCounter = 16 * 7 + 12;
    blinkPowerPills(c.game);
    Expected want;
    want.art(47, 20, kPillArt, {{'#', 14}});
    want.art(463, 332, kPillArt, {{'#', 14}});
    EXPECT_TRUE(sameScreen(c.fb(), want));

    for (int t : {16 * 7 + 13, 16 * 7 + 15, 16 * 7 + 11}) {
        // A marker colour: an idle call must not change the current one.
        c.game.screen.setColour(9);
        c.game.state.tickCounter = t;
        blinkPowerPills(c.game);
        EXPECT_TRUE(sameScreen(c.fb(), want));
        EXPECT_EQ(c.game.screen.colour(), 9);
    }

    c.game.state.tickCounter = 16 * 8;
    blinkPowerPills(c.game);
    for (auto [x, y] : {std::pair{52, 24}, {468, 24}, {52, 336}, {468, 336}})
        want.art(x - 5, y - 4, kPillArt, {{'#', 0}});
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

}  // namespace
}  // namespace zm::testing
