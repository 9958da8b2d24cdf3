#pragma once
// The players: keys, steering, movement, eating dots, pills and the bonus item.
#include <cstdint>

namespace zm {
struct Game;

void handleKeys(Game& game);
void movePlayer(Game& game);
void playerStepOdd(Game& game);
void playerStepEven(Game& game);
// Points for eating the bonus item on a level.
int32_t bonusValue(uint16_t level);
}  // namespace zm
