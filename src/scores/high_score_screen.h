#pragma once
// The top-ten table screen that follows every game.
namespace zm {
struct Game;

// The table screen after a game: the stored top ten with the players merged in, name entry, save.
void showHighScores(Game& game);
}  // namespace zm
