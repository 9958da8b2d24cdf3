/*
 * Checks the drawing primitives of a 640 x 350 surface addressed in bytes of eight pixels, 80 to a
 * row. A byte offset is 80 * y + x / 8, and in a mask the highest bit is the leftmost pixel. Lines
 * and bytes are painted in the current colour, while the erasers select black and leave it
 * selected. Each test compares the whole screen, so a stray pixel anywhere fails it.
 */
#include "gfx/screen.h"

#include <gtest/gtest.h>

#include "canvas.h"

namespace zm::testing {
namespace {

// Both ends are painted, so x1 == x2 is a line of one pixel.
struct HLineCase {
    int x1, x2;
};

class HLineTest : public ::testing::TestWithParam<HLineCase> {};

// One byte, two bytes, and a run with full bytes between: the left and right masks and the
// count of middle bytes must cover exactly x1..x2.
TEST_P(HLineTest, PaintsExactlyTheSpan) {
    Canvas c;
    const auto [x1, x2] = GetParam();
    c.game.screen.setColour(15);
    c.game.screen.drawHLine(static_cast<int16_t>(x1), static_cast<int16_t>(x2), 10);
    Expected want;
    want.fill(x1, 10, x2, 10, 15);
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

// The short spans probe the byte edges: 8..15 fills one byte exactly, 7..8 takes one pixel from
// each of two bytes, 15 and 16 are a byte's last and first pixel, and 631..639 ends at the right
// border.
INSTANTIATE_TEST_SUITE_P(Spans, HLineTest,
                         ::testing::Values(HLineCase{10, 12}, HLineCase{6, 9}, HLineCase{3, 20}, HLineCase{0, 639},
                                           HLineCase{8, 15}, HLineCase{7, 8}, HLineCase{15, 15}, HLineCase{16, 16},
                                           HLineCase{631, 639}));

TEST(Screen, ThreePixelsInOneByteAreOnePaintWithMask56) {
    Canvas c;
    Screen& s = c.game.screen;
    s.setColour(15);
    s.drawHLine(10, 12, 3);
    // 10 to 12 are pixels 2 to 4 of byte 1, so the mask is 32 + 16 + 8 = 56, and it can still be
    // read after the line.
    EXPECT_EQ(s.bitMask(), 56);
}

TEST(Screen, VerticalLineIsOnePixelWide) {
    Canvas c;
    c.game.screen.setColour(15);
    c.game.screen.drawVLine(197, 156, 160);
    Expected want;
    want.fill(197, 156, 197, 160, 15);
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

TEST(Screen, ThickVerticalLineIsPixels2To6OfTheByteWhicheverEndComesFirst) {
    Canvas c;
    c.game.screen.setColour(15);
    c.game.screen.drawThickVLine(37, 50, 40);
    Expected want;
    // 37 lies in the byte 32..39, whose pixels 2 to 6 are 34..38; the line is not centred on x.
    want.fill(34, 40, 38, 50, 15);
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

TEST(Screen, ThickHorizontalLineReachesOnePixelPastEachEnd) {
    Canvas c;
    c.game.screen.setColour(15);
    c.game.screen.drawThickHLine(36, 68, 60);
    Expected want;
    want.fill(35, 59, 69, 61, 15);
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

TEST(Screen, ThickBoxLeavesItsFourOuterCornerPixelsAndItsInside) {
    Canvas c;
    c.game.screen.setColour(15);
    c.game.screen.drawThickBox(36, 36, 68, 60);
    Expected want;
    want.fill(35, 35, 69, 37, 15);  // top
    want.fill(35, 59, 69, 61, 15);  // bottom
    // The sides cover only y = 36..60 and the top and bottom only x = 35..69, so no line reaches a
    // corner such as (34, 35).
    want.fill(34, 36, 38, 60, 15);  // left
    want.fill(66, 36, 70, 60, 15);  // right
    EXPECT_TRUE(sameScreen(c.fb(), want));
    for (auto [x, y] : {std::pair{34, 35}, {70, 35}, {34, 61}, {70, 61}})
        EXPECT_EQ(c.at(x, y), kGround) << x << "," << y;
    EXPECT_EQ(c.at(52, 48), kGround);
}

// left and right are the first and last black pixels; wide chooses the 32-pixel block over the
// 24-pixel one.
struct EraseCase {
    bool wide;
    int x;
    int left, right;
};

class EraseTest : public ::testing::TestWithParam<EraseCase> {};

TEST_P(EraseTest, BlackensItsBlockAndLeavesBlackCurrent) {
    Canvas c;
    const auto e = GetParam();
    Screen& s = c.game.screen;
    s.setColour(14);
    if (e.wide) {
        s.eraseBlock32(static_cast<int16_t>(e.x), 100);
    } else {
        s.eraseBlock24(static_cast<int16_t>(e.x), 100);
    }
    Expected want;
    // The block is 19 rows high, from y - 9 to y + 9.
    want.fill(e.left, 91, e.right, 109, 0);
    EXPECT_TRUE(sameScreen(c.fb(), want));
    // Whoever draws next without choosing a colour draws black.
    s.drawHLine(0, 3, 0);
    EXPECT_EQ(c.at(0, 0), 0);
}

// 100 lies in the byte starting at 96: the narrow block runs from one byte before it to one byte
// after, 88..111, and the wide one adds a byte on the left, 80..111.
INSTANTIATE_TEST_SUITE_P(Alignments, EraseTest,
                         ::testing::Values(EraseCase{false, 100, 88, 111}, EraseCase{false, 104, 96, 119},
                                           EraseCase{true, 100, 80, 111}, EraseCase{true, 104, 88, 119}));

TEST(Screen, EraseCellIsOneByteByNineRowsAndLeavesBlackCurrent) {
    Canvas c;
    Screen& s = c.game.screen;
    s.setColour(15);
    // Row 328, byte 42, so the cell starts at x = 42 * 8 = 336.
    s.eraseCell(80 * 328 + 42);
    Expected want;
    want.fill(336, 328, 343, 336, 0);
    EXPECT_TRUE(sameScreen(c.fb(), want));
    EXPECT_EQ(s.colour(), 0);
}

TEST(Screen, RowsBelowTheSurfaceAreAcceptedAndDiscarded) {
    Canvas c;
    Screen& s = c.game.screen;
    s.eraseBlock32(300, 344);  // rows 335..353
    Expected want;
    want.fill(280, 335, 311, 349, 0);
    EXPECT_TRUE(sameScreen(c.fb(), want));
    EXPECT_EQ(s.stray(), 0u);
}

TEST(Screen, PaintKeepsPixelsOutsideTheMask) {
    Canvas c;
    Screen& s = c.game.screen;
    s.setColour(4);
    s.paintByte(80 * 5 + 2, 0b10100001);
    Expected want;
    // The set bits are the first, third and eighth from the left: 16, 18 and 23.
    want.set(16, 5, 4);
    want.set(18, 5, 4);
    want.set(23, 5, 4);
    EXPECT_TRUE(sameScreen(c.fb(), want));
    // An empty mask must leave the screen unchanged.
    s.paintByte(80 * 5 + 2, 0);
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

TEST(Screen, ByteRunPaintsLeftThenCountFullBytesThenRight) {
    Canvas c;
    Screen& s = c.game.screen;
    s.setColour(15);
    s.paintByteRun(80 * 2 + 1, 0x01, 0x80, 2);
    Expected want;
    // The count leaves out the two edge bytes: pixel 15, then two full bytes 16..31, then pixel
    // 32.
    want.fill(15, 2, 32, 2, 15);
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

}  // namespace
}  // namespace zm::testing
