/*
 * Passes mode changes to the platform; quitting sets text mode before the process exits.
 */
#include "game/game.h"

namespace zm {

void setVideoMode(Game& game, uint8_t mode) { game.platform.setDisplayMode(mode); }

void setTextMode(Game& game) { setVideoMode(game, kTextMode); }

void quitProgram(Game& game) {
    setTextMode(game);
    game.platform.exitProcess(0);
}

}  // namespace zm
