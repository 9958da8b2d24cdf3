#pragma once
// One game: ticks until both players are out, then GAME OVER.
namespace zm {
struct Game;

void runGame(Game& game);
// One pass of the loop: ghosts, displays, players, decisions, keys, counter, scores, level end, collisions.
void runTick(Game& game);
void levelEndFlash(Game& game);
void checkCollisions(Game& game);
}  // namespace zm
