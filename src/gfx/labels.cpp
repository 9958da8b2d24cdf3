/*
 * Turns words and numbers into pixels on a grid of 8-pixel character columns. Words go straight
 * from their art to paintPicture in whatever colour is current, so the caller sets it first.
 * Numbers are cut into decimal digits, and each digit goes through drawDigit, which clears its
 * cell and switches to white. A word paints only its marked pixels and so mixes with whatever lies
 * beneath it, while a digit replaces what its cell held. Each x used here is a multiple of 8, so
 * the art lines up with the screen's bytes.
 */
#include "gfx/labels.h"

#include "gfx/colour_scheme.h"
#include "gfx/picture.h"
#include "gfx/screen.h"

namespace zm {

namespace {

constexpr int kCellWidth = 8;

constexpr Picture kPlayerWord{R"(
.######..####.......#...##....##.#######.######.
..##..##..##.......###..##....##..##..##..##..##
..##..##..##......##.##.##....##..##...#..##..##
..##..##..##.....##...##.##..##...##.#....##..##
..#####...##.....##...##..####....####....#####.
..##......##.....#######...##.....##.#....##.##.
..##......##...#.##...##...##.....##...#..##..##
..##......##..##.##...##...##.....##..##..##..##
.####....#######.##...##..####...#######.###..##
)"};

constexpr Picture kHiScoreWord{R"(
.##...##..####............#####....####....###...######..#######
.##...##...##............##...##..##..##..##.##...##..##..##..##
.##...##...##............##...##.##....#.##...##..##..##..##...#
.##...##...##.............##.....##......##...##..##..##..##.#..
.#######...##...#######....###...##......##...##..#####...####..
.##...##...##................##..##......##...##..##.##...##.#..
.##...##...##............##...##.##....#.##...##..##..##..##...#
.##...##...##............##...##..##..##..##.##...##..##..##..##
.##...##..####............#####....####....###...###..##.#######
)"};

constexpr Picture kPageWord{R"(
.######.....#......####..#######
..##..##...###....##..##..##..##
..##..##..##.##..##....#..##...#
..##..##.##...##.##.......##.#..
..#####..##...##.##.......####..
..##.....#######.##..###..##.#..
..##.....##...##.##...##..##...#
..##.....##...##..##..##..##..##
.####....##...##...###.#.#######
)"};

// 56 pixels are seven cells, so at column c the word takes columns c to c + 6.
constexpr Picture kReadyWord{R"(
.######..#######....#....#####..##....##...##......##...
..##..##..##..##...###....##.##.##....##..####....####..
..##..##..##...#..##.##...##..####....##..####....####..
..##..##..##.#...##...##..##..##.##..##...####....####..
..#####...####...##...##..##..##..####.....##......##...
..##.##...##.#...#######..##..##...##......##......##...
..##..##..##...#.##...##..##..##...##...................
..##..##..##..##.##...##..##.##....##......##......##...
.###..##.#######.##...##.#####....####.....##......##...
)"};

// 72 pixels make nine cells, the fifth of them blank between the two words.
constexpr Picture kGameOverWords{R"(
..####.....#....##....##.#######..........###...##....##.#######.######.
.##..##...###...###..###..##..##.........##.##..##....##..##..##..##..##
##....#..##.##..########..##...#........##...##.##....##..##...#..##..##
##......##...##.##.##.##..##.#..........##...##.##....##..##.#....##..##
##......##...##.##....##..####..........##...##.##....##..####....#####.
##.####.#######.##....##..##.#..........##...##.##....##..##.#....##.##.
##...##.##...##.##....##..##...#........##...##..##..##...##...#..##..##
.##..##.##...##.##....##..##..##.........##.##....####....##..##..##..##
..###.#.##...##.##....##.#######..........###......##....#######.###..##
)"};

// The glyphs 0 to 9, each one 8 x 9 character cell, side by side with a blank column between.
// 'o' pixels are the cell's black ground, which the erase before each glyph lays.
constexpr Picture kDigitFont{R"(
oo#####o ooo##ooo oo#####o oo#####o ooooo##o o####### ooo###oo o####### oo#####o oo#####o
o##ooo## oo###ooo o##ooo## o##ooo## oooo###o o##ooooo oo##oooo o##ooo## o##ooo## o##ooo##
o##ooo## o####ooo oooooo## oooooo## ooo####o o##ooooo o##ooooo oooooo## o##ooo## o##ooo##
o##ooo## ooo##ooo ooooo##o oooooo## oo##o##o o##ooooo o##ooooo ooooo##o o##ooo## o##ooo##
o##ooo## ooo##ooo oooo##oo ooo####o o##oo##o o######o o######o oooo##oo oo#####o oo######
o##ooo## ooo##ooo ooo##ooo oooooo## o####### oooooo## o##ooo## ooo##ooo o##ooo## oooooo##
o##ooo## ooo##ooo oo##oooo oooooo## ooooo##o oooooo## o##ooo## ooo##ooo o##ooo## oooooo##
o##ooo## ooo##ooo o##ooo## o##ooo## ooooo##o o##ooo## o##ooo## ooo##ooo o##ooo## ooooo##o
oo#####o o######o o####### oo#####o oooo#### oo#####o oo#####o ooo##ooo oo#####o oo####oo
)"};

constexpr int kNumberDigits = 7;
// Must stay ten to the power kNumberDigits - 1, so that the last pass of drawNumber divides by 1.
constexpr int32_t kNumberTopPower = 1000000;
constexpr int kPageColumn = 42;
constexpr int kPageY = 312;
// In steps of four pixels: 4 * 82 = 328, clear of the page word, whose nine rows end at 312 + 8 =
// 320.
constexpr int kLevelNumberYDiv4 = 82;
constexpr int kHiScoreLabelX = 200;
// Shared by the ready and game-over words. Neither erases its ground, so one has to be cleared
// before the other is drawn over it.
constexpr int kBottomLabelY = 284;

}  // namespace

void drawPlayerLabel(Screen& screen, int column) { paintPicture(screen, kPlayerWord, kCellWidth * column, 0); }

void drawHiScoreLabel(Screen& screen) { paintPicture(screen, kHiScoreWord, kHiScoreLabelX, 0); }

void drawPageLabel(Screen& screen) { paintPicture(screen, kPageWord, kCellWidth * kPageColumn, kPageY); }

void drawReadyLabel(Screen& screen, int column) {
    paintPicture(screen, kReadyWord, kCellWidth * column, kBottomLabelY);
}

void drawGameOverLabel(Screen& screen, int column) {
    paintPicture(screen, kGameOverWords, kCellWidth * column, kBottomLabelY);
}

void drawDigit(Screen& screen, const ColourScheme& colours, int digit, int column, int yDiv4) {
    const int y = 4 * yDiv4;
    // The offset counts bytes, and one byte holds the eight pixels of a cell's row, so the column
    // is added as it is.
    screen.eraseCell(static_cast<uint16_t>(kBytesPerRow * y + column));
    screen.setColour(colours.colWhite);
    // Tested only after the erase and the colour change, so an out-of-range digit still blanks its
    // cell and leaves white current.
    if (digit < 0 || digit > 9) return;
    // A glyph starts every 9 art columns, 8 of glyph and 1 blank, so digit 3 is read from column
    // 27. Only '#' is painted.
    paintPicture(screen, kDigitFont.fromSheet(static_cast<size_t>(digit), kCellWidth), kCellWidth * column, y);
}

// Compares both numbers digit by digit, leading zeros included: from 990 to 1000 the fourth, fifth
// and sixth cells are redrawn and the other four are left alone. Adding fullRedrawOffset to an
// equal previous shifts each digit by 1, or by 2 with a carry, so none can match. If no digit
// differs, the current colour stays as it was.
void drawNumber(Screen& screen, const ColourScheme& colours, int32_t previous, int32_t value, int column) {
    int32_t p = kNumberTopPower;
    for (int k = 0; k < kNumberDigits; ++k, p /= 10) {
        // For 1250 at p = 100 this is 12 % 10 = 2. Digits above the seventh are dropped, and a
        // negative value gives negative digits, which only erase.
        const int32_t n = value / p % 10;
        const int32_t o = previous / p % 10;
        if (n != o) drawDigit(screen, colours, n, column + k, 0);
    }
}

void drawLevelNumber(Screen& screen, const ColourScheme& colours, uint16_t level) {
    screen.setColour(colours.colWhite);
    int32_t p = 1000;
    // Level 7 shows as 0007, and 12345 would show as 2345. The cells, columns 42 to 45, lie right
    // under the four letters of the page word, and each is redrawn on every call.
    for (int k = 0; k < 4; ++k, p /= 10) drawDigit(screen, colours, level / p % 10, kPageColumn + k, kLevelNumberYDiv4);
}

}  // namespace zm
