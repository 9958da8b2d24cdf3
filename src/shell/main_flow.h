#pragma once
// The top of the program: title page, colours, the start prompt and the loop over games.
#include <cstdint>

namespace zm {
struct Game;

// Runs until quitProgram; ends by throwing ProgramExit.
[[noreturn]] void runProgram(Game& game);
void waitForStart(Game& game);
void resetGame(Game& game);
void setVideoMode(Game& game, uint8_t mode);
void setTextMode(Game& game);
[[noreturn]] void quitProgram(Game& game);
}  // namespace zm
