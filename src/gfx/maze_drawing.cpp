/*
 * Draws the maze from tables of corner cells, which cellCentreX and cellCentreY turn into pixels,
 * so the shapes are edited in cells and not in pixels. drawWalls sets white once, then sends the
 * open and closed outlines through drawOutline and drawSegment, the rectangles to drawThickBox,
 * and the door as a thin line. The tables mirror each other about row 14: a wall at row r has its
 * twin at row 28 - r. Dots and power pills are small pictures centred on a cell, and they take the
 * colour the caller has set.
 */
#include "gfx/maze_drawing.h"

#include <algorithm>
#include <array>
#include <span>

#include "gfx/colour_scheme.h"
#include "gfx/maze_geometry.h"
#include "gfx/picture.h"
#include "gfx/screen.h"

namespace zm {

namespace {

// A wall corner, as the cell whose centre the wall line passes through.
struct Corner {
    int16_t col;
    int16_t row;
};

// Open outlines: each pair of neighbouring corners is one wall segment.
constexpr Corner kOuterLeft[] = {{16, 0}, {16, 4}, {9, 4},  {9, 0},  {0, 0},  {0, 13},  {4, 13},
                                 {4, 15}, {0, 15}, {0, 28}, {9, 28}, {9, 24}, {16, 24}, {16, 28}};
// Starts and ends at column 18 while the left outline does so at column 16, which leaves column 17
// open at the top and the bottom. Closing either outline would draw a wall down its whole height.
constexpr Corner kOuterRight[] = {{18, 0},  {18, 4},  {25, 4},  {25, 0},  {30, 0},  {30, 1},
                                  {32, 1},  {32, 0},  {37, 0},  {37, 28}, {32, 28}, {32, 27},
                                  {30, 27}, {30, 28}, {25, 28}, {25, 24}, {18, 24}, {18, 28}};
// The house's left side between rows 12 and 16 is the door, drawn apart.
constexpr Corner kHouse[] = {{12, 12}, {12, 9}, {22, 9}, {22, 19}, {12, 19}, {12, 16}};

// Closed outlines: the last corner joins the first as well.
constexpr Corner kUpperLeftT[] = {{6, 6}, {6, 7}, {9, 7}, {9, 11}, {10, 11}, {10, 7}, {16, 7}, {16, 6}};
// The upper T mirrored: its rows 6, 7 and 11 become 22, 21 and 17.
constexpr Corner kLowerLeftT[] = {{6, 22}, {6, 21}, {9, 21}, {9, 17}, {10, 17}, {10, 21}, {16, 21}, {16, 22}};
constexpr Corner kLeftSide[] = {{6, 9}, {7, 9}, {7, 13}, {10, 13}, {10, 15}, {7, 15}, {7, 19}, {6, 19}};
constexpr Corner kUpperRightNotch[] = {{27, 2}, {28, 2}, {28, 3}, {32, 3}, {32, 4}, {27, 4}};
constexpr Corner kLowerRightNotch[] = {{27, 26}, {28, 26}, {28, 25}, {32, 25}, {32, 24}, {27, 24}};
constexpr Corner kUpperRightHook[] = {{34, 2}, {35, 2}, {35, 11}, {34, 11}, {34, 7}, {30, 7}, {30, 6}, {34, 6}};
constexpr Corner kLowerRightHook[] = {{34, 26}, {35, 26}, {35, 17}, {34, 17}, {34, 21}, {30, 21}, {30, 22}, {34, 22}};
constexpr Corner kRightSide[] = {{30, 9}, {32, 9}, {32, 13}, {35, 13}, {35, 15}, {32, 15}, {32, 19}, {30, 19}};
constexpr Corner kMiddleRight[] = {{24, 9}, {25, 9}, {25, 13}, {28, 13}, {28, 15}, {25, 15}, {25, 19}, {24, 19}};

constexpr std::array<std::span<const Corner>, 3> kOpenOutlines = {kOuterLeft, kOuterRight, kHouse};
// The size must match the list. A larger one would add empty spans, and drawOutline calls back()
// and front() on each closed outline, which is undefined for an empty span.
constexpr std::array<std::span<const Corner>, 9> kClosedOutlines = {kUpperLeftT,      kLowerLeftT,      kLeftSide,
                                                                    kUpperRightNotch, kLowerRightNotch, kUpperRightHook,
                                                                    kLowerRightHook,  kRightSide,       kMiddleRight};

// Rectangles by their two corner cells, drawn as thick boxes.
constexpr std::array<std::array<Corner, 2>, 10> kRectangles = {{
    {{{2, 2}, {4, 4}}},
    {{{2, 6}, {4, 11}}},
    {{{2, 17}, {4, 22}}},
    {{{2, 24}, {4, 26}}},
    {{{6, 2}, {7, 4}}},
    {{{6, 24}, {7, 26}}},
    {{{27, 6}, {28, 11}}},
    {{{27, 17}, {28, 22}}},
    {{{18, 6}, {25, 7}}},
    {{{18, 21}, {25, 22}}},
}};

// The door: one pixel wide, so that only the house's ghosts seem to pass it.
constexpr int16_t kDoorTop = 156;
// Both ends are the centres of the house's open corners: 12 * 12 + 12 = 156 and 12 * 16 + 12 =
// 204. They don't follow kHouse, so they have to be changed along with it.
constexpr int16_t kDoorBottom = 204;

constexpr Picture kDot{R"(
.###.
#####
#####
#####
.###.
)"};

constexpr Picture kPowerPill{R"(
...#####...
.#########.
.#########.
###########
###########
###########
.#########.
.#########.
...#####...
)"};

// The two corners must share a row or a column. A slanted pair would come out as a vertical line
// at a's column.
void drawSegment(Screen& screen, Corner a, Corner b) {
    if (a.row == b.row) {
        const int16_t xa = cellCentreX(a.col);
        const int16_t xb = cellCentreX(b.col);
        // Outlines run in both directions, so the ends are sorted: from (16, 4) to (9, 4) the line
        // is drawn from x = 148 to 260.
        screen.drawThickHLine(std::min(xa, xb), std::max(xa, xb), cellCentreY(a.row));
    } else {
        screen.drawThickVLine(cellCentreX(a.col), cellCentreY(a.row), cellCentreY(b.row));
    }
}

void drawOutline(Screen& screen, std::span<const Corner> corners, bool closed) {
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // span.
    for (size_t i = 0; i + 1 < corners.size(); ++i) drawSegment(screen, corners[i], corners[i + 1]);
    if (closed) drawSegment(screen, corners.back(), corners.front());
}

}  // namespace

void drawWalls(Screen& screen, const ColourScheme& colours) {
    screen.setColour(colours.colWhite);
    for (auto outline : kOpenOutlines) drawOutline(screen, outline, false);
    for (auto outline : kClosedOutlines) drawOutline(screen, outline, true);
    for (const auto& r : kRectangles) {
        // Each entry lists its upper left corner first, so the arguments run left, top, right,
        // bottom.
        screen.drawThickBox(cellCentreX(r[0].col), cellCentreY(r[0].row), cellCentreX(r[1].col), cellCentreY(r[1].row));
    }
    screen.drawVLine(kDoorX, kDoorTop, kDoorBottom);
}

void drawDot(Screen& screen, int16_t col, int16_t row) {
    // The art is 5 x 5, so stepping back 2 puts its middle pixel on the centre: cell (1, 1) has
    // its centre at (20, 24) and its art starts at (18, 22).
    paintPicture(screen, kDot, cellCentreX(col) - 2, cellCentreY(row) - 2);
}

void drawPowerPill(Screen& screen, int16_t col, int16_t row) {
    // The art is 11 wide and 9 high, hence 5 and 4. The left edge is 16 * col - 1, which is on the
    // screen from column 1 on.
    paintPicture(screen, kPowerPill, cellCentreX(col) - 5, cellCentreY(row) - 4);
}

}  // namespace zm
