/*
 * Checks the points labels shown for a caught ghost and for the bonus, and the bonus item itself.
 * Ghost labels come in two sets, chosen by the alignment of x, which let a label placed by bytes
 * follow x in steps of four pixels. Bonus labels and items have a fixed place and are chosen by
 * level. The labels select white themselves, while an item leaves its main colour current.
 */
#include "gfx/points_pictures.h"

#include <gtest/gtest.h>

#include "canvas.h"

namespace zm::testing {
namespace {

constexpr std::string_view kBonusPoints2000Art = R"(
..###...###...###...###.
.#...#.#...#.#...#.#...#
.....#.#...#.#...#.#...#
.....#.#...#.#...#.#...#
....#..#...#.#...#.#...#
...#...#...#.#...#.#...#
..#....#...#.#...#.#...#
.#####..###...###...###.)";

constexpr std::string_view kGhostPoints800Art = R"(
.####...####...####.
#....#.#....#.#....#
#....#.#....#.#....#
.####..#....#.#....#
#....#.#....#.#....#
#....#.#....#.#....#
#....#.#....#.#....#
.####...####...####.)";

// The screen with everything moved left by dx pixels.
Expected shiftedLeft(const Framebuffer& fb, int dx) {
    // The leftmost dx columns drop out, and the rightmost dx columns keep the untouched ground
    // that a new Expected holds.
    Expected e;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = dx; x < kScreenWidth; ++x) e.set(x - dx, y, fb.at(x, y));
    return e;
}

TEST(PointsPictures, GhostPointsCoverXMinus10ToXPlus9OnBothAlignments) {
    // 100 is four pixels into its byte and takes set A; 104 starts a byte and takes set B. The art
    // begins at 90 and at 94.
    for (int x : {100, 104}) {
        Canvas c;
        drawGhostPoints(c.game.screen, c.game.state.colours, 8, static_cast<int16_t>(x), 50);
        Expected want;
        want.art(x - 10, 47, kGhostPoints800Art, {{'#', 15}});
        EXPECT_TRUE(sameScreen(c.fb(), want)) << "x " << x;
    }
}

TEST(PointsPictures, SetBIsSetAFourPixelsLeftExceptTheLongerBarOfItsTwo) {
    for (uint8_t value : {2, 4, 8, 16}) {
        Canvas a;
        drawGhostPoints(a.game.screen, a.game.state.colours, value, 100, 50);
        Canvas b;
        drawGhostPoints(b.game.screen, b.game.state.colours, value, 104, 50);
        // b was drawn four pixels further right, so moving it back by 4 should lay it exactly over
        // a.
        Expected bAsA = shiftedLeft(b.fb(), 4);
        if (value == 2) {
            // The 2's top bar is one pixel longer in set B.
            EXPECT_EQ(b.at(99, 47), 15);
            EXPECT_EQ(a.at(95, 47), kGround);
            // The extra pixel at x = 99 has moved to 95; it is cleared so that the rest can be
            // compared.
            bAsA.set(95, 47, kGround);
        }
        EXPECT_TRUE(sameScreen(a.fb(), bAsA)) << int(value);
    }
}

// 97 to 103 share byte column 12, so each x must give the same screen as 97.
TEST(PointsPictures, SetADoesNotDependOnTheLowBitsOfX) {
    Canvas first;
    drawGhostPoints(first.game.screen, first.game.state.colours, 16, 97, 50);
    for (int x = 98; x <= 103; ++x) {
        Canvas c;
        drawGhostPoints(c.game.screen, c.game.state.colours, 16, static_cast<int16_t>(x), 50);
        EXPECT_TRUE(sameScreen(c.fb(), Expected(first.fb()))) << "x " << x;
    }
}

TEST(PointsPictures, OtherValuesDrawNothingButWhiteIsSelected) {
    Canvas c;
    for (uint8_t value : {0, 1, 3, 6, 32}) drawGhostPoints(c.game.screen, c.game.state.colours, value, 100, 50);
    EXPECT_TRUE(sameScreen(c.fb(), Expected()));
    // White is selected even when the value has no label, so the next drawing without a colour of
    // its own is white.
    EXPECT_EQ(c.game.screen.colour(), 15);
}

TEST(PointsPictures, BonusLabelsStandAtTheBonusPlace) {
    Canvas c;
    drawBonusPoints(c.game.screen, c.game.state.colours, 10);
    Expected want;
    want.art(360, 177, kBonusPoints2000Art, {{'#', 15}});
    EXPECT_TRUE(sameScreen(c.fb(), want));

    Canvas first;
    drawBonusPoints(first.game.screen, first.game.state.colours, 1);
    Canvas ghost;
    // The label of level 1 is the ghost label for 2: y = 180 gives the top row 180 - 3 = 177, as
    // in the bonus art above.
    drawGhostPoints(ghost.game.screen, ghost.game.state.colours, 2, 372, 180);
    EXPECT_TRUE(sameScreen(first.fb(), Expected(ghost.fb())));
}

// Each level band has its own item and label; the pictures keep inside the erase box of the place.
TEST(PointsPictures, BandsPickTheirPicturesAndStayInTheBonusBox) {
    std::vector<Expected> shown;
    // These are the first levels of the seven bands. In the middle bands the label is asked for
    // one level later, such as item 2 with label 3, so both levels of a band are used.
    for (uint16_t level : {1, 2, 4, 6, 8, 10, 12}) {
        Canvas c;
        drawBonusItem(c.game.screen, c.game.state.colours, level);
        drawBonusPoints(c.game.screen, c.game.state.colours,
                        static_cast<uint16_t>(level + (level > 1 && level < 12 ? 1 : 0)));
        auto box = touchedBox(c.fb());
        EXPECT_GE(box[0], 360);
        EXPECT_GE(box[1], 171);
        EXPECT_LE(box[2], 383);
        EXPECT_LE(box[3], 189);
        for (const auto& other : shown) EXPECT_FALSE(sameScreen(c.fb(), other)) << level;
        shown.emplace_back(c.fb());
    }
    // Level 0 and levels far beyond 12 show the same as level 12, the last entry in shown.
    for (uint16_t level : {0, 40, 65535}) {
        Canvas c;
        drawBonusItem(c.game.screen, c.game.state.colours, level);
        drawBonusPoints(c.game.screen, c.game.state.colours, level);
        EXPECT_TRUE(sameScreen(c.fb(), shown.back())) << level;
    }
}

TEST(PointsPictures, BonusItemPaintsSecondColourThenMainAndBlackensNothing) {
    Canvas c;
    drawBonusPoints(c.game.screen, c.game.state.colours, 1);
    const Expected label(c.fb());
    drawBonusItem(c.game.screen, c.game.state.colours, 1);
    EXPECT_EQ(c.at(372, 172), 2);   // stem, colGreen
    EXPECT_EQ(c.at(366, 182), 12);  // fruit, colLightRed
    EXPECT_EQ(c.game.screen.colour(), 12);
    for (int y = 171; y <= 189; ++y) {
        for (int x = 360; x <= 383; ++x) {
            // Where the label was white, the item may leave white or put its own colour, but must
            // not clear the pixel to ground or black.
            if (label.pixels[y * kScreenWidth + x] == 15) {
                ASSERT_NE(c.at(x, y), kGround);
                ASSERT_NE(c.at(x, y), 0);
            }
        }
    }
    Canvas seven;
    drawBonusItem(seven.game.screen, seven.game.state.colours, 12);
    EXPECT_EQ(seven.at(371, 171), 6);  // the seventh item's stem starts on the grid's top row
}

}  // namespace
}  // namespace zm::testing
