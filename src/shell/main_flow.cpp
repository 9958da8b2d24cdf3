/*
 * Runs the start-up steps once, then loops over games, each followed by the table screen and the
 * start prompt. The steps pass the player's choice along in lastKey: the title screen leaves the
 * colour key there for setupColours, and waitForStart overwrites it, so their order must stay.
 */
#include "shell/main_flow.h"

#include "game/game.h"
#include "game/game_loop.h"
#include "game/level_setup.h"
#include "game/maze_grid.h"
#include "scores/high_score_screen.h"
#include "shell/colours.h"
#include "shell/title_screen.h"

namespace zm {

namespace {
constexpr const char* kStartPrompt = "Press Space to Play or Q to Quit";
}  // namespace

void resetGame(Game& game) {
    for (int p = 1; p <= 2; ++p) {
        PlayerSlot& player = game.state.players[p];
        player.score = 0;
        player.lives = 3;
        player.immuneUntil = 0;
    }
    game.state.level = 0;
}

void waitForStart(Game& game) {
    GameState& s = game.state;
    s.lastKey = 'A';  // no key read before the prompt counts
    game.platform.text().writeLine(kStartPrompt);
    for (;;) {
        if (game.platform.keyPressed()) s.lastKey = game.platform.readKey();
        if (s.lastKey == 'q' || s.lastKey == 'Q') quitProgram(game);
        if (s.lastKey == ' ') return;
    }
}

void runProgram(Game& game) {
    GameState& s = game.state;
    // The bare name in the current directory, unless the one who started the game named another.
    if (game.highScoreFile.empty()) game.highScoreFile = kHighScoreFileName;
    s.soundOn = true;
    showTitleScreen(game);
    setupColours(game);
    initMazeGrid(game);
    // Cleared once, outside the loop; resetGame does not touch it between games.
    s.hiScore = 0;
    waitForStart(game);
    for (;;) {
        s.gameOver = false;
        resetGame(game);
        setupLevel(game);
        runGame(game);
        // Must come before the table, which is written on the text screen; guestMayType also
        // admits player 2's name only outside graphics mode.
        setTextMode(game);
        showHighScores(game);
        waitForStart(game);
    }
}

}  // namespace zm
