/*
 * Fills the colour scheme and graphics mode from lastKey, then gives the players and ghosts their
 * colours out of it. It has to run after the title page has left 'c' or 'm' in lastKey and before
 * waitForStart overwrites that key.
 */
#include "shell/colours.h"

#include "game/game.h"
#include "platform/platform.h"

namespace zm {

void setupColours(Game& game) {
    GameState& s = game.state;
    ColourScheme& c = s.colours;
    if (s.lastKey == 'c') {
        c = ColourScheme{.colBlack = 0,
                         .colBlue = 1,
                         .colGreen = 2,
                         .colRed = 4,
                         .colMagenta = 5,
                         .colBrown = 6,
                         .colLightBlue = 9,
                         .colLightGreen = 10,
                         .colLightRed = 12,
                         .colYellow = 14,
                         .colWhite = 15,
                         .graphicsMode = kColourGraphicsMode};
    } else {
        // Mono play: everything but black is white.
        c = ColourScheme{.colBlack = 0,
                         .colBlue = 15,
                         .colGreen = 15,
                         .colRed = 15,
                         .colMagenta = 15,
                         .colBrown = 15,
                         .colLightBlue = 15,
                         .colLightGreen = 15,
                         .colLightRed = 15,
                         .colYellow = 15,
                         .colWhite = 15,
                         .graphicsMode = kMonoGraphicsMode};
    }
    // Taken from the scheme just filled, so this must follow the branch above: player 1 gets 14
    // and player 2 gets 10 in colour, while in mono both players and all four ghosts get 15.
    s.players[1].colour = c.colYellow;
    s.players[2].colour = c.colLightGreen;
    s.ghosts[1].colour = c.colLightBlue;
    s.ghosts[2].colour = c.colRed;
    s.ghosts[3].colour = c.colGreen;
    s.ghosts[4].colour = c.colMagenta;
}

}  // namespace zm
