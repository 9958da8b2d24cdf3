#pragma once
// The top of the program: title page, colours, the start prompt and the loop over games.
namespace zm {
struct Game;

// Runs until quitProgram; ends by throwing ProgramExit.
[[noreturn]] void runProgram(Game& game);
void waitForStart(Game& game);
void resetGame(Game& game);
}  // namespace zm
