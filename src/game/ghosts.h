#pragma once
// The ghosts' movement, decisions, reversal and the power pill's fright.
namespace zm {
struct Game;

void moveGhost(Game& game);
void steerGhosts(Game& game);
// The maze-aware choice of direction for the current ghost; may change the wanted directions.
void chooseGhostDirection(Game& game, int& wantX, int& wantY);
void reverseGhost(Game& game);
void startFright(Game& game);
}  // namespace zm
