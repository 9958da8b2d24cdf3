/*
 * Checks cutting small pictures out of a text sheet and painting them on the screen. fromSheet and
 * rows give narrower views of one sheet, and paintPicture paints the cells holding one ink
 * character in the current colour, so a picture of two colours takes two passes. Parts beyond the
 * screen's edges must vanish.
 */
#include "gfx/picture.h"

#include <gtest/gtest.h>

#include "canvas.h"

namespace zm::testing {
namespace {

// Two pictures 4 wide with a blank column between them, so picture 1 starts at column 5 and the
// sheet is 9 wide.
constexpr Picture kSheet{R"(
#.o# .##.
o#.# #..#
)"};

TEST(Picture, PaintsOnlyItsInkAcrossByteColumns) {
    // Starting at x = 6 the 4-wide picture spans two byte columns.
    for (int x : {6, 8, 13}) {
        Canvas c;
        c.game.screen.setColour(15);
        paintPicture(c.game.screen, kSheet.fromSheet(0, 4), x, 20);
        c.game.screen.setColour(0);
        paintPicture(c.game.screen, kSheet.fromSheet(0, 4), x, 20, 'o');
        Expected want;
        want.art(x, 20, "#.o#\no#.#", {{'#', 15}, {'o', 0}});
        EXPECT_TRUE(sameScreen(c.fb(), want)) << "x " << x;
    }
}

TEST(Picture, SheetAndRowViewsPickOnePicture) {
    EXPECT_EQ(kSheet.width(), 9u);
    const Picture second = kSheet.fromSheet(1, 4);
    EXPECT_EQ(second.width(), 4u);
    EXPECT_EQ(second.row(1), "#..#");
    const Picture bottom = second.rows(1, 1);
    EXPECT_EQ(bottom.height(), 1u);
    EXPECT_EQ(bottom.at(0, 0), '#');
    EXPECT_EQ(bottom.at(1, 0), '.');
    EXPECT_EQ(bottom.at(4, 0), ' ');
}

TEST(Picture, RowsOffTheTopAndPixelsOffTheSidesAreDropped) {
    Canvas c;
    c.game.screen.setColour(15);
    // Row 0 falls on y = -1 and is lost; of row 1, "#..#", only the last pixel is visible, at x =
    // -2 + 3 = 1.
    paintPicture(c.game.screen, kSheet.fromSheet(1, 4), -2, -1);
    paintPicture(c.game.screen, kSheet.fromSheet(1, 4), 638, 348);
    paintPicture(c.game.screen, kSheet.fromSheet(1, 4), 100, 349);  // its second row falls below
    Expected want;
    want.set(1, 0, 15);
    want.set(639, 348, 15);
    want.set(638, 349, 15);
    want.set(101, 349, 15);
    want.set(102, 349, 15);
    EXPECT_TRUE(sameScreen(c.fb(), want));
    EXPECT_EQ(c.game.screen.stray(), 0u);
}

}  // namespace
}  // namespace zm::testing
