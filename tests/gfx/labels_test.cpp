/*
 * Checks digits, numbers and words on the screen. A digit fills its whole 8 by 9 cell, background
 * included, so it can replace an older one; a word paints only its letters, in the current colour.
 * Numbers are drawn by comparing the previous value with the new one, digit by digit, and adding
 * fullRedrawOffset to the previous value makes every digit differ.
 */
#include "gfx/labels.h"

#include <functional>
#include <gtest/gtest.h>

#include "canvas.h"

namespace zm::testing {
namespace {

constexpr std::string_view kSevenArt = R"(
o#######
o##ooo##
oooooo##
ooooo##o
oooo##oo
ooo##ooo
ooo##ooo
ooo##ooo
ooo##ooo)";

// Which of the seven cells of a number at column 9 differ from the ground.
std::string touchedCells(const Canvas& c) {
    // A cell has 8 * 9 = 72 pixels, so X means fully painted and '-' untouched. A partly painted
    // cell gives '?', which no case expects. Column 9 starts at x 72.
    std::string s;
    for (int k = 0; k < 7; ++k) {
        int touched = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 8; ++x) touched += c.at(72 + 8 * k + x, y) != kGround;
        s += touched == 72 ? 'X' : touched == 0 ? '-' : '?';
    }
    return s;
}

TEST(Labels, DigitWritesItsWholeCellAndLeavesWhiteCurrent) {
    Canvas c;
    c.game.screen.setColour(4);
    drawDigit(c.game.screen, c.game.state.colours, 7, 42, 82);
    Expected want;
    // Column 42 is x 42 * 8 = 336, and 82 is y 82 * 4 = 328.
    want.art(336, 328, kSevenArt, {{'#', 15}, {'o', 0}});
    EXPECT_TRUE(sameScreen(c.fb(), want));
    EXPECT_EQ(c.game.screen.colour(), 15);
}

// cells has one character for each of the seven places, as touchedCells returns them.
struct NumberCase {
    int32_t previous;
    int32_t value;
    const char* cells;
};

// Only the digits that differ from the previous value's digit in the same place are drawn.
TEST(Labels, NumberRedrawsOnlyChangedDigits) {
    // In seven digits, 0009990 and 0010010 differ in the third to sixth place, which gives
    // --XXXX-.
    const NumberCase cases[] = {
        {1230, 1240, "-----X-"},
        {9990, 10010, "--XXXX-"},
        {4711, 4711, "-------"},
        {0 + fullRedrawOffset, 0, "XXXXXXX"},
        {9999999 + fullRedrawOffset, 9999999, "XXXXXXX"},
        {12345678, 2345678, "-------"},  // only the low seven digits show
    };
    for (const auto& k : cases) {
        Canvas c;
        drawNumber(c.game.screen, c.game.state.colours, k.previous, k.value, 9);
        EXPECT_EQ(touchedCells(c), k.cells) << k.previous << " -> " << k.value;
    }
}

// Draws the digits one by one, as the number should look.
Expected digitsAt(std::initializer_list<int> digits, int column, int yDiv4) {
    // The expected picture comes from drawDigit itself, so the tests using it check which digits
    // stand where; the shape of a 7 is checked on its own above.
    Canvas c;
    for (int d : digits) drawDigit(c.game.screen, c.game.state.colours, d, column++, yDiv4);
    return Expected(c.fb());
}

TEST(Labels, NumbersShowSevenDigitsWithLeadingZeros) {
    struct Case {
        int32_t value;
        std::initializer_list<int> digits;
    };
    // 12345678 has eight digits and loses its first, while 1230 is filled up with zeros on the
    // left.
    for (const auto& k : {Case{1230, {0, 0, 0, 1, 2, 3, 0}}, Case{12345678, {2, 3, 4, 5, 6, 7, 8}}}) {
        Canvas c;
        drawNumber(c.game.screen, c.game.state.colours, k.value + fullRedrawOffset, k.value, 59);
        EXPECT_TRUE(sameScreen(c.fb(), digitsAt(k.digits, 59, 0))) << k.value;
    }
}

TEST(Labels, LevelNumberAlwaysShowsFourDigitsUnderPage) {
    struct Case {
        uint16_t level;
        std::initializer_list<int> digits;
    };
    // Only the last four digits show: 10000 becomes 0000 and 65535 becomes 5535.
    for (const auto& k :
         {Case{1, {0, 0, 0, 1}}, Case{12, {0, 0, 1, 2}}, Case{10000, {0, 0, 0, 0}}, Case{65535, {5, 5, 3, 5}}}) {
        Canvas c;
        drawLevelNumber(c.game.screen, c.game.state.colours, k.level);
        EXPECT_TRUE(sameScreen(c.fb(), digitsAt(k.digits, 42, 82))) << k.level;
    }
}

struct LabelCase {
    const char* name;
    // The wrapper gives label functions with and without a column argument one common signature.
    std::function<void(Game&)> draw;
    std::array<int, 4> box;
};

TEST(Labels, WordsLandInTheirCellsInTheCurrentColourAndMergeWithWhatIsThere) {
    const LabelCase cases[] = {
        {"PLAYER", [](Game& g) { drawPlayerLabel(g.screen, 67); }, {537, 0, 583, 8}},
        {"HI-SCORE", [](Game& g) { drawHiScoreLabel(g.screen); }, {201, 0, 263, 8}},
        {"PAGE", [](Game& g) { drawPageLabel(g.screen); }, {337, 312, 367, 320}},
        {"READY!!", [](Game& g) { drawReadyLabel(g.screen, 31); }, {249, 284, 301, 292}},
        {"GAME OVER", [](Game& g) { drawGameOverLabel(g.screen, 30); }, {240, 284, 311, 292}},
    };
    for (const auto& k : cases) {
        Canvas c;
        c.game.screen.setColour(12);
        k.draw(c.game);
        EXPECT_EQ(touchedBox(c.fb()), k.box) << k.name;
        const Expected once(c.fb());
        // Drawing a word over itself must change nothing, which would fail if its pixels were
        // inverted instead of set.
        k.draw(c.game);
        EXPECT_TRUE(sameScreen(c.fb(), once)) << k.name;
        for (int y = k.box[1]; y <= k.box[3]; ++y)
            for (int x = k.box[0]; x <= k.box[2]; ++x) ASSERT_TRUE(c.at(x, y) == 12 || c.at(x, y) == kGround) << k.name;
    }
}

}  // namespace
}  // namespace zm::testing
