#include "gfx/picture.h"

#include <cstdint>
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

// Two inked byte columns with a blank one between them, and rows of no ink at all.
constexpr Picture kGapped{R"(
#.......................#
........................
.##.....................#
........................
)"};

// A picture on the surface is painted as the box of byte columns it falls in: the columns and
// rows of the box that it does not ink keep what they held, whatever that is, and with fewer
// planes only those planes change.
TEST(Picture, InsideItsBoxChangesOnlyItsInk) {
    for (uint8_t planes : {15, 6}) {
        for (int x : {8, 13, 615}) {
            Canvas c;
            Framebuffer& fb = c.platform.framebuffer();
            uint32_t seed = 7;
            for (uint8_t& p : fb.pixels) {
                seed = seed * 1103515245u + 12345u;
                p = static_cast<uint8_t>(seed >> 28);
            }
            fb.changed.reset();
            const Framebuffer before = fb;
            Screen& s = c.game.screen;
            s.setColourPlanes(planes);
            s.setColour(9);
            paintPicture(s, kGapped, x, 40);

            Expected want(before);
            for (int r = 0; r < 4; ++r) {
                for (int col = 0; col < 25; ++col) {
                    if (kGapped.at(static_cast<size_t>(col), static_cast<size_t>(r)) != '#') continue;
                    const uint8_t old = before.at(x + col, 40 + r);
                    want.set(x + col, 40 + r, static_cast<uint8_t>((old & ~planes) | (9 & planes)));
                }
            }
            EXPECT_TRUE(sameScreen(fb, want)) << "x " << x << ", planes " << int(planes);
            // The last paint's mask stays current: the right-hand pixel of the last row.
            EXPECT_EQ(s.bitMask(), 0x80 >> ((x + 24) % 8)) << "x " << x;
            for (int y = 40; y < 43; ++y) {
                const auto row = static_cast<size_t>(y);
                EXPECT_LE(fb.changed.first[row], x / 8) << "row " << y;
                EXPECT_GE(fb.changed.end[row], (x + 24) / 8 + 1) << "row " << y;
            }
            EXPECT_LE(fb.changed.top, 40);
            EXPECT_GE(fb.changed.bottom, 43);
        }
    }
}

}  // namespace
}  // namespace zm::testing
