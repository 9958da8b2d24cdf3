/*
 * Paints the ghost that currentGhost selects: its y is first wrapped through the tunnel, then its
 * state picks the picture, and last a full step count goes back to 0. Drawing thus changes the
 * ghost's y and step as well as the screen, and the game loop calls it once after each ghost's
 * move.
 */
#include "game/ghost_drawing.h"

#include "game/dots.h"
#include "game/game.h"
#include "game/ghost_states.h"
#include "game/maze_grid.h"
#include "gfx/ghost_pictures.h"

namespace zm {

namespace {

// The tunnel wrap: the ghost leaves the top at y 15 and comes back at 343, and the other way.
constexpr int16_t kWrapTop = 16;
constexpr int16_t kWrapBottom = 344;
// 15 becomes 343 and 345 becomes 17, both inside 16..344, so drawGhost's second test never undoes
// its first.
constexpr int16_t kWrapBy = 328;

// Steps can be negative, and -3 % 2 is -1, so a test for 1 would miss them.
bool isOdd(int8_t step) { return step % 2 != 0; }

// A flashing ghost in its dark phase is not drawn; the dots its erase block covered come back.
void restoreCoveredDots(Game& game, const GhostSlot& g) {
    game.screen.setColour(game.state.colours.colYellow);
    const int16_t col = cellColumn(g.x);
    const int16_t row = cellRow(g.y);
    const int16_t cells[4][2] = {{col, row},
                                 {cellColumn(static_cast<int16_t>(g.x - 16)), row},
                                 {col, cellRow(static_cast<int16_t>(g.y - 12))},
                                 {col, cellRow(static_cast<int16_t>(g.y + 12))}};
    for (const auto& c : cells) {
        // Eaten dots must be skipped here, because placeDot also marks the cell as holding a dot.
        if (game.state.grid.isDot(c[0], c[1])) placeDot(game, c[0], c[1]);
    }
}

// The skirt alternates only while moving sideways; otherwise it keeps frame a.
void drawFrightened(Game& game, const GhostSlot& g) {
    drawFrightenedGhost(game.screen, game.state.colours, g.x, g.y,
                        g.dx != 0 && isOdd(g.step) ? SkirtFrame::b : SkirtFrame::a);
}

void drawNormal(Game& game, const GhostSlot& g) {
    const SkirtFrame sideways = isOdd(g.step) ? SkirtFrame::b : SkirtFrame::a;
    if (g.dx == 1) {
        drawNormalGhost(game.screen, g.x, g.y, g.colour, GhostLook::right, sideways);
    } else if (g.dx == -1) {
        drawNormalGhost(game.screen, g.x, g.y, g.colour, GhostLook::left, sideways);
    } else if (g.dy == 1) {
        drawNormalGhost(game.screen, g.x, g.y, g.colour, GhostLook::down, SkirtFrame::a);
    } else {
        // Moving up, or standing still.
        drawNormalGhost(game.screen, g.x, g.y, g.colour, GhostLook::up, SkirtFrame::a);
    }
}

}  // namespace

void drawGhost(Game& game) {
    GhostSlot& g = game.state.ghost();
    if (g.y < kWrapTop) g.y = static_cast<int16_t>(g.y + kWrapBy);
    if (g.y > kWrapBottom) g.y = static_cast<int16_t>(g.y - kWrapBy);

    switch (g.state) {
        case kGhostChasing:
        case kGhostScattering:
        case kGhostInHouse:
        case kGhostLeaving: drawNormal(game, g); break;
        case kGhostFrightened:
        case kGhostInHouseFrightened:
        case kGhostLeavingFrightened: drawFrightened(game, g); break;
        case kGhostFlashing:
        case kGhostInHouseFlashing:
        case kGhostLeavingFlashing:
            // Drawn on 5 ticks of every 16, remainders 11 to 15: tick 27 gives 11 and shows the
            // ghost, tick 32 gives 0 and restores the dots.
            if (game.state.tickCounter % 16 > 10) {
                drawFrightened(game, g);
            } else {
                restoreCoveredDots(game, g);
            }
            break;
        case kGhostEyes:
        case kGhostEyesEntering: drawGhostEyes(game.screen, game.state.colours, g.x, g.y); break;
        default: break;
    }

    // Outside the switch, so the count restarts in every state, even when no ghost was drawn.
    if (g.step == 4 || g.step == -4) g.step = 0;
}

}  // namespace zm
