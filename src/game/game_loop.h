#pragma once
// One game: ticks until both players are out, then GAME OVER.
namespace zm {
struct Game;

void runGame(Game& game);
void levelEndFlash(Game& game);
void checkCollisions(Game& game);
}  // namespace zm
