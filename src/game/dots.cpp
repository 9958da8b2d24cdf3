#include "game/dots.h"

#include "game/game.h"
#include "game/maze_grid.h"
#include "gfx/maze_drawing.h"

namespace zm {

namespace {

struct Cell {
    int16_t col;
    int16_t row;
};

// The pills in the order the blink visits them.
constexpr Cell kBlinkOrder[] = {{29, 1}, {29, 27}, {3, 1}, {3, 27}};
// The blink's ticks in its period of 16: the uneaten pills light up, then every place goes dark.
constexpr int kBlinkPeriod = 16;
constexpr int kPillsLitTick = 12;
constexpr int kPillsDarkTick = 0;

}  // namespace

void placeDot(Game& game, int16_t col, int16_t row) {
    if (isPillCell(col, row)) {
        drawPowerPill(game.screen, col, row);
    } else {
        drawDot(game.screen, col, row);
    }
    game.state.grid.at(col, row) = cellDot;
}

void blinkPowerPills(Game& game) {
    GameState& s = game.state;
    switch (s.tickCounter % kBlinkPeriod) {
        case kPillsLitTick:
            game.screen.setColour(s.colours.colYellow);
            for (Cell c : kBlinkOrder) {
                if (s.grid.isDot(c.col, c.row)) drawPowerPill(game.screen, c.col, c.row);
            }
            break;
        case kPillsDarkTick:
            // Every pill place, eaten or not.
            game.screen.setColour(s.colours.colBlack);
            for (Cell c : kBlinkOrder) drawPowerPill(game.screen, c.col, c.row);
            break;
        default: break;
    }
}

}  // namespace zm
