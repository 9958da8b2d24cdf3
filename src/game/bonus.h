#pragma once
// The timing of the eaten-ghost points displays and of the bonus item and its label.
#include <cstdint>

namespace zm {
struct Game;

inline constexpr int16_t bonusPlaceX = 372;
inline constexpr int16_t bonusPlaceY = 180;
inline constexpr uint8_t pointsShowTicks = 150;
inline constexpr uint16_t bonusShowTicks = 450;

void updateGhostPoints(Game& game);
void updateBonus(Game& game);
}  // namespace zm
