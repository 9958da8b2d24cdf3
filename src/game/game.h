#pragma once
// The one context every game operation works on: the state, the drawing surface and the
// machine. No globals: a test may build as many games as it likes.
#include <cstdint>
#include <string>

#include "game/game_state.h"
#include "gfx/screen.h"
#include "platform/platform.h"

namespace zm {

// The high-score file's own name, which the game looks up in the current directory.
inline constexpr const char* kHighScoreFileName = "Zorblem.His";

struct Game {
    explicit Game(Platform& p) : platform(p), screen(p.framebuffer()) {}

    Platform& platform;
    Screen screen;
    GameState state;
    // The high-score file's binding: a bare name, looked up in the current directory.
    std::string highScoreFile;
    // The player typing a name at the table, 0 while nobody does (an online guest types only
    // player 2's).
    uint8_t namingPlayer = 0;
};

// Entering a display mode clears its screen and shows display page 0, the only page used.
void setVideoMode(Game& game, uint8_t mode);
void setTextMode(Game& game);
// Back to text mode, then the end of the program with status 0 (throws ProgramExit).
[[noreturn]] void quitProgram(Game& game);

}  // namespace zm
