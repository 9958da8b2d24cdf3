#pragma once
// The one context every game operation works on: the state, the drawing surface and the
// machine. No globals: a test may build as many games as it likes.
#include <string>

#include "game/game_state.h"
#include "gfx/screen.h"
#include "platform/platform.h"

namespace zm {

struct Game {
    explicit Game(Platform& p) : platform(p), screen(p.framebuffer()) {}

    Platform& platform;
    Screen screen;
    GameState state;
    // The high-score file's binding: a bare name, looked up in the current directory.
    std::string highScoreFile;
};

}  // namespace zm
