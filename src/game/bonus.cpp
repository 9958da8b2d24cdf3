#include "game/bonus.h"

#include "game/dots.h"
#include "game/game.h"
#include "game/maze_grid.h"
#include "gfx/points_pictures.h"

namespace zm {

namespace {

constexpr uint8_t kPointsIdle = 220;
constexpr uint16_t kBonusIdle = 500;

// A points picture has gone: its erase block may have covered the dots of the ghost's cell
// and of the four cells around it.
void restoreDotsAround(Game& game, int16_t x, int16_t y) {
    GameState& s = game.state;
    game.screen.setColour(s.colours.colYellow);
    const int16_t col = cellColumn(x);
    const int16_t row = cellRow(y);
    const int16_t cells[5][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, 0}, {0, -1}};
    for (const auto& c : cells) {
        auto cc = static_cast<int16_t>(col + c[0]);
        auto rr = static_cast<int16_t>(row + c[1]);
        if (s.grid.isDot(cc, rr)) placeDot(game, cc, rr);
    }
}

}  // namespace

void updateGhostPoints(Game& game) {
    GameState& s = game.state;
    for (uint8_t ghost = 1; ghost <= 4; ++ghost) {
        s.currentGhost = ghost;
        GhostSlot& g = s.ghost();
        if (g.pointsTimer == pointsShowTicks) {
            g.pointsTimer = kPointsIdle;
            // A ghost eaten between two cell columns left the wider in-between picture.
            if (g.pointsX % 8 == 0) {
                game.screen.eraseBlock32(g.pointsX, g.pointsY);
            } else {
                game.screen.eraseBlock24(g.pointsX, g.pointsY);
            }
            restoreDotsAround(game, g.pointsX, g.pointsY);
        }
        if (g.pointsTimer < pointsShowTicks) {
            ++g.pointsTimer;
            drawGhostPoints(game.screen, s.colours, g.pointsValue, g.pointsX, g.pointsY);
        }
    }
}

void updateBonus(Game& game) {
    GameState& s = game.state;
    // The phase is fixed at the start: the tick that ends the item does not start a label.
    if (!s.bonusVisible) {
        if (s.bonusTimer == pointsShowTicks) {
            s.bonusTimer = kBonusIdle;
            game.screen.eraseBlock24(bonusPlaceX, bonusPlaceY);
        }
        if (s.bonusTimer < pointsShowTicks) {
            ++s.bonusTimer;
            drawBonusPoints(game.screen, s.colours, s.level);
        }
    } else {
        if (s.bonusTimer == bonusShowTicks) {
            s.bonusTimer = kBonusIdle;
            s.bonusVisible = false;
            game.screen.eraseBlock24(bonusPlaceX, bonusPlaceY);
        }
        if (s.bonusTimer < bonusShowTicks) {
            ++s.bonusTimer;
            drawBonusItem(game.screen, s.colours, s.level);
        }
    }
}

}  // namespace zm
