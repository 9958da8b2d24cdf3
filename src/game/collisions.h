#pragma once
// A player eating a ghost, a player's death and a lost life.
namespace zm {
struct Game;

void eatGhost(Game& game);
void playDeath(Game& game);
void loseLife(Game& game);
}  // namespace zm
