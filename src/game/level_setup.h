#pragma once
// The start of a level: screen, maze, dots, figures, difficulty, READY!! and the pause.
namespace zm {
struct Game;

void setupLevel(Game& game);
}  // namespace zm
