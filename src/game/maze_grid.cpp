/*
 * Sets up the maze grid, fills it with a level's dots and turns pixel positions into cells.
 * initMazeGrid overwrites every cell, so it has to run before layDots, which adds the dots and
 * opens the start column. Ghosts and players go through cellColumn and cellRow to ask this grid
 * for walls and dots.
 */
#include "game/maze_grid.h"

#include "game/dots.h"
#include "game/game.h"

namespace zm {

namespace {

void openRow(MazeGrid& grid, int row, int firstCol, int lastCol) {
    for (int col = firstCol; col <= lastCol; ++col) grid.at(col, row) = cellOpen;
}

void openColumn(MazeGrid& grid, int col, int firstRow, int lastRow) {
    for (int row = firstRow; row <= lastRow; ++row) grid.at(col, row) = cellOpen;
}

}  // namespace

void initMazeGrid(Game& game) {
    MazeGrid& grid = game.state.grid;
    for (int col = 0; col < kGridColumns; ++col) {
        // A mover in row 0 or 28 of the tunnel looks up these border rows as its next cell; as
        // wall they would stop it.
        grid.at(col, kGridFirstRow) = cellOpen;
        grid.at(col, kGridLastRow) = cellOpen;
        // Solid first, carved below. Columns 12 and 22 and rows 9 and 19 stay wall between house
        // and ring, which keeps maze ghosts out.
        for (int row = 0; row <= 28; ++row) grid.at(col, row) = cellWall;
    }
    // The ring around the ghost house.
    openRow(grid, 8, 11, 25);
    openRow(grid, 20, 11, 25);
    openColumn(grid, 11, 9, 19);
    openColumn(grid, 23, 9, 19);
    // The inside of the house.
    for (int col = 13; col <= 21; ++col) openColumn(grid, col, 10, 18);
    // The tunnel column, open to the border rows above and below.
    openColumn(grid, 17, 0, 8);
    openColumn(grid, 17, 20, 28);
}

void layDots(Game& game) {
    GameState& s = game.state;
    game.screen.setColour(s.colours.colYellow);
    auto dot = [&game](int col, int row) { placeDot(game, static_cast<int16_t>(col), static_cast<int16_t>(row)); };

    for (int i = 1; i <= 8; ++i) {
        dot(i, 1);
        dot(i, 27);
    }
    for (int i = 2; i <= 33; ++i) {
        dot(i, 5);
        dot(i, 23);
    }
    for (int i = 1; i <= 4; ++i) {
        dot(i, 12);
        dot(i, 16);
        dot(25 + i, 1);
        dot(25 + i, 27);
        dot(28 + i, 2);
        dot(28 + i, 26);
        dot(33, i);
        dot(33, 23 + i);
        dot(29 + i, 8);
        dot(29 + i, 20);
        dot(33, 8 + i);
        dot(33, 15 + i);
    }
    for (int i = 1; i <= 3; ++i) {
        dot(8, 1 + i);
        dot(8, 23 + i);
        dot(5 + i, 8);
        dot(5 + i, 20);
        dot(7 + i, 12);
        dot(7 + i, 16);
        dot(8, 8 + i);
        dot(8, 16 + i);
        dot(25 + i, 12);
        dot(25 + i, 16);
        dot(33 + i, 1);
        dot(33 + i, 27);
    }
    for (int i = 1; i <= 10; ++i) {
        dot(1, 1 + i);
        dot(1, 16 + i);
        dot(26, 1 + i);
        dot(26, 16 + i);
    }
    for (int i = 2; i <= 26; ++i) {
        dot(5, i);
        dot(36, i);
    }
    for (int i = 34; i <= 35; ++i) {
        dot(i, 12);
        dot(i, 16);
    }
    // The gap at rows 13 to 15 is still wall after initMazeGrid; openColumn below joins the two
    // runs.
    for (int i = 6; i <= 12; ++i) dot(29, i);
    for (int i = 16; i <= 22; ++i) dot(29, i);

    // The players' start column carries no dots.
    openColumn(s.grid, 29, 13, 15);
    s.dotsEaten = 0;
    ++s.level;
}

// Column c is centred on x = 16c + 4 and the division rounds down: 180 and 184 give 11, but 176
// already gives 10.
int16_t cellColumn(int16_t x) { return static_cast<int16_t>((x - 4) / 16); }

// Truncated toward zero, so y = 1..23 all give row 0 and only y = 0 gives row -1.
int16_t cellRow(int16_t y) { return static_cast<int16_t>((y - 12) / 12); }

// Goes by position alone, so it stays true after the pill is eaten; callers test for a dot first.
bool isPillCell(int col, int row) { return (col == 3 || col == 29) && (row == 1 || row == 27); }

}  // namespace zm
