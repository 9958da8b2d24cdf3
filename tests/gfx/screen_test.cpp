/*
 * Checks the drawing primitives of Screen pixel by pixel. Most tests take a fresh Canvas, choose a
 * colour, call one primitive and compare the whole screen with an Expected, so a pixel too many
 * fails just as a missing one does. The last suite instead runs a primitive on one canvas and its
 * single byte paints on another, from the same ground and settings, and compares pixels, change
 * marks and the state left in Screen. Offsets count 80 bytes to a row, and the highest bit of a
 * mask is the leftmost pixel of its byte.
 */
#include "gfx/screen.h"

#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "canvas.h"

namespace zm::testing {
namespace {

// Both ends are painted. Keep x1 <= x2, as Expected::fill draws nothing for a reversed span.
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

// The spans sit on byte edges: 6..9 crosses one, 3..20 has byte 1 whole in the middle, 8..15 is
// exactly one byte, 7..8 is one pixel on either side of an edge, and 631..639 is the last pixel of
// byte 78 with all of byte 79.
INSTANTIATE_TEST_SUITE_P(Spans, HLineTest,
                         ::testing::Values(HLineCase{10, 12}, HLineCase{6, 9}, HLineCase{3, 20}, HLineCase{0, 639},
                                           HLineCase{8, 15}, HLineCase{7, 8}, HLineCase{15, 15}, HLineCase{16, 16},
                                           HLineCase{631, 639}));

TEST(Screen, ThreePixelsInOneByteAreOnePaintWithMask56) {
    Canvas c;
    Screen& s = c.game.screen;
    s.setColour(15);
    s.drawHLine(10, 12, 3);
    // Pixels 10 to 12 are pixels 2 to 4 of byte 1: 32 + 16 + 8 = 56.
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
    // x only picks the byte: 37 lies in byte 4, which starts at 32, so the line covers 34..38 and
    // is not centred on 37. The rows are given last first on purpose.
    c.game.screen.drawThickVLine(37, 50, 40);
    Expected want;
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
    want.fill(34, 36, 38, 60, 15);  // left
    want.fill(66, 36, 70, 60, 15);  // right
    EXPECT_TRUE(sameScreen(c.fb(), want));
    // The horizontal lines start at x 35 and the vertical ones at row 36, so neither reaches (34,
    // 35); the other corners follow in the same way.
    for (auto [x, y] : {std::pair{34, 35}, {70, 35}, {34, 61}, {70, 61}})
        EXPECT_EQ(c.at(x, y), kGround) << x << "," << y;
    EXPECT_EQ(c.at(52, 48), kGround);
}

// wide chooses eraseBlock32 over eraseBlock24; left and right are the first and last pixel columns
// blackened.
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
    // A colour other than black, so that an erase using or leaving the current colour would show.
    s.setColour(14);
    if (e.wide) {
        s.eraseBlock32(static_cast<int16_t>(e.x), 100);
    } else {
        s.eraseBlock24(static_cast<int16_t>(e.x), 100);
    }
    Expected want;
    // The block runs from 9 rows above the given y to 9 below it, 19 in all.
    want.fill(e.left, 91, e.right, 109, 0);
    EXPECT_TRUE(sameScreen(c.fb(), want));
    // Whoever draws next without choosing a colour draws black.
    s.drawHLine(0, 3, 0);
    EXPECT_EQ(c.at(0, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Alignments, EraseTest,
                         ::testing::Values(EraseCase{false, 100, 88, 111}, EraseCase{false, 104, 96, 119},
                                           EraseCase{true, 100, 80, 111}, EraseCase{true, 104, 88, 119}));

TEST(Screen, EraseCellIsOneByteByNineRowsAndLeavesBlackCurrent) {
    Canvas c;
    Screen& s = c.game.screen;
    s.setColour(15);
    // The offset is row 328, byte 42, so x starts at 42 * 8 = 336.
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
    // Byte 2 starts at x 16, and the mask sets its pixels 0, 2 and 7: 16, 18 and 23.
    s.paintByte(80 * 5 + 2, 0b10100001);
    Expected want;
    want.set(16, 5, 4);
    want.set(18, 5, 4);
    want.set(23, 5, 4);
    EXPECT_TRUE(sameScreen(c.fb(), want));
    s.paintByte(80 * 5 + 2, 0);
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

TEST(Screen, ByteRunPaintsLeftThenCountFullBytesThenRight) {
    Canvas c;
    Screen& s = c.game.screen;
    s.setColour(15);
    // The left mask gives pixel 15, the two full bytes 16..31 and the right mask pixel 32.
    s.paintByteRun(80 * 2 + 1, 0x01, 0x80, 2);
    Expected want;
    want.fill(15, 2, 32, 2, 15);
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

// A ground of every colour, so that a paint that writes a pixel it should leave shows.
void paintGround(Framebuffer& fb) {
    // The fixed seed gives both canvases of a comparison the same ground.
    uint32_t seed = 99;
    for (uint8_t& p : fb.pixels) {
        seed = seed * 1103515245u + 12345u;
        // The top four bits give a colour from 0 to 15.
        p = static_cast<uint8_t>(seed >> 28);
    }
    // Cleared after the fill, so that the marks compared later come from the drawing alone.
    fb.changed.reset();
}

// Every pixel that differs from `before` lies in a byte column marked as changed.
::testing::AssertionResult changesMarked(const Framebuffer& before, const Framebuffer& after) {
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (before.at(x, y) == after.at(x, y)) continue;
            const auto row = static_cast<size_t>(y);
            // top and first are inclusive, bottom and end exclusive: a change at x 197, in column
            // 24, needs first <= 24 and end >= 25. Marks may cover more than what changed.
            const bool marked = y >= after.changed.top && y < after.changed.bottom &&
                                x / 8 >= after.changed.first[row] && x / 8 < after.changed.end[row];
            if (!marked) return ::testing::AssertionFailure() << "(" << x << "," << y << ") changed unmarked";
        }
    }
    return ::testing::AssertionSuccess();
}

// The columns and erase blocks are painted in one pass when they lie on the surface and paint
// by paint when they leave it; both must come out as their byte paints one at a time would,
// with all four planes and with fewer.
struct PassCase {
    const char* what;
    // Plain function pointers, so the lambdas given here cannot capture anything.
    void (*draw)(Screen&);     // the primitive
    void (*byBytes)(Screen&);  // the same as single byte paints
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.what; }

class OnePassTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(OnePassTest, PaintsAndMarksAsItsBytePaintsWould) {
    // Colour 10 has no bits in planes 5, so there a paint clears bits 0 and 2 and must keep the
    // others: a pixel of 15 becomes 10.
    for (uint8_t planes : {15, 5}) {
        Canvas fast, slow;
        for (Canvas* c : {&fast, &slow}) {
            paintGround(c->platform.framebuffer());
            c->game.screen.setColourPlanes(planes);
            c->game.screen.setColour(10);
            // paintColumn takes no mask and uses this one; the byte versions pass the same value
            // by hand.
            c->game.screen.setBitMask(0b01101001);
        }
        const Framebuffer before = fast.fb();
        GetParam().draw(fast.game.screen);
        GetParam().byBytes(slow.game.screen);
        const std::string what = std::string(GetParam().what) + ", planes " + std::to_string(planes);
        EXPECT_EQ(fast.fb().pixels, slow.fb().pixels) << what;
        EXPECT_EQ(fast.fb().changed.first, slow.fb().changed.first) << what;
        EXPECT_EQ(fast.fb().changed.end, slow.fb().changed.end) << what;
        EXPECT_EQ(fast.fb().changed.top, slow.fb().changed.top) << what;
        EXPECT_EQ(fast.fb().changed.bottom, slow.fb().changed.bottom) << what;
        EXPECT_EQ(fast.game.screen.stray(), slow.game.screen.stray()) << what;
        EXPECT_EQ(fast.game.screen.bitMask(), slow.game.screen.bitMask()) << what;
        EXPECT_EQ(fast.game.screen.colour(), slow.game.screen.colour()) << what;
        EXPECT_NE(fast.fb().generation, before.generation) << what;
        EXPECT_TRUE(changesMarked(before, fast.fb())) << what;
    }
}

void bytesDown(Screen& s, uint32_t offset, int rows, uint8_t mask) {
    for (int r = 0; r < rows; ++r) s.paintByte(static_cast<uint16_t>(offset + 80u * static_cast<uint32_t>(r)), mask);
}
// Chooses black itself, as the erases do, so that the colour left behind matches too. top may be
// negative: row -4, byte 11 is offset -309, which wraps to 65227 as uint16_t, far past the last
// row.
void blockByBytes(Screen& s, int top, int firstByte, int bytes) {
    s.setColour(0);
    for (int row = top; row < top + 19; ++row) {
        for (int b = 0; b < bytes; ++b) s.paintByte(static_cast<uint16_t>(80 * row + firstByte + b), 255);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OnAndOffTheSurface, OnePassTest,
    ::testing::Values(PassCase{"column on the surface", [](Screen& s) { s.paintColumn(80 * 10 + 7, 30); },
                               [](Screen& s) { bytesDown(s, 80 * 10 + 7, 30, 0b01101001); }},
                      PassCase{"column down to the last row", [](Screen& s) { s.paintColumn(80 * 340 + 79, 10); },
                               [](Screen& s) { bytesDown(s, 80 * 340 + 79, 10, 0b01101001); }},
                      PassCase{"column past the last row", [](Screen& s) { s.paintColumn(80 * 345 + 3, 12); },
                               [](Screen& s) { bytesDown(s, 80 * 345 + 3, 12, 0b01101001); }},
                      PassCase{"vertical line", [](Screen& s) { s.drawVLine(197, 156, 160); },
                               [](Screen& s) { bytesDown(s, 80 * 156 + 24, 5, 0x80 >> 5); }},
                      PassCase{"narrow erase on the surface", [](Screen& s) { s.eraseBlock24(100, 100); },
                               [](Screen& s) { blockByBytes(s, 91, 11, 3); }},
                      PassCase{"wide erase at the right edge", [](Screen& s) { s.eraseBlock32(624, 9); },
                               [](Screen& s) { blockByBytes(s, 0, 76, 4); }},
                      PassCase{"erase reaching below the surface", [](Screen& s) { s.eraseBlock32(300, 344); },
                               [](Screen& s) { blockByBytes(s, 335, 35, 4); }},
                      PassCase{"erase reaching above the surface", [](Screen& s) { s.eraseBlock24(100, 5); },
                               [](Screen& s) { blockByBytes(s, -4, 11, 3); }},
                      PassCase{"cell", [](Screen& s) { s.eraseCell(80 * 328 + 42); },
                               [](Screen& s) {
                                   s.setColour(0);
                                   bytesDown(s, 80 * 328 + 42, 9, 255);
                               }}),
    [](const ::testing::TestParamInfo<PassCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "vertical
        // line" becomes vertical_line. Two cases must not end up with the same name.
        std::string name;
        for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
}  // namespace zm::testing
