/*
 * Checks where life icons stand and that drawing one adds only its own pixels. lifeIconColumn
 * gives a byte column, eight pixels wide, and drawLifeIcon paints there in the colour handed to
 * it. Player 1's icons advance to the right and player 2's to the left, two columns per icon.
 */
#include "gfx/life_icons.h"

#include <gtest/gtest.h>

#include "canvas.h"

namespace zm::testing {
namespace {

constexpr std::string_view kLifeIconArt = R"(
.......#####....
.....########...
....#######.....
...######.......
...####.........
...######.......
....#######.....
.....########...
.......#####....)";

TEST(LifeIcons, ColumnsGrowOutwardFromTheScores) {
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(lifeIconColumn(1, i), 15 + 2 * i);
        EXPECT_EQ(lifeIconColumn(2, i), 58 - 2 * i);
    }
}

TEST(LifeIcons, IconsAreDrawnInThePlayersColourAtTheirColumn) {
    Canvas c;
    c.game.screen.setColour(4);
    drawLifeIcon(c.game.screen, c.game.state.players[1].colour, 1, 1);
    drawLifeIcon(c.game.screen, c.game.state.players[1].colour, 1, 2);
    drawLifeIcon(c.game.screen, c.game.state.players[2].colour, 2, 1);
    drawLifeIcon(c.game.screen, c.game.state.players[2].colour, 2, 2);
    Expected want;
    // Icon 1 of player 1 is in column 15 + 2 = 17, so x = 17 * 8 = 136; icon 2 follows 16 pixels
    // on.
    want.art(136, 0, kLifeIconArt, {{'#', 14}});
    want.art(152, 0, kLifeIconArt, {{'#', 14}});
    want.art(448, 0, kLifeIconArt, {{'#', 10}});
    want.art(432, 0, kLifeIconArt, {{'#', 10}});
    EXPECT_TRUE(sameScreen(c.fb(), want));
    // The 4 selected beforehand is gone: the last icon's colour stays current.
    EXPECT_EQ(c.game.screen.colour(), 10);
    // The extra life's icon leaves the others as they are.
    drawLifeIcon(c.game.screen, c.game.state.players[2].colour, 2, 3);
    want.art(416, 0, kLifeIconArt, {{'#', 10}});
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

}  // namespace
}  // namespace zm::testing
