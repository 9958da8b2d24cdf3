#pragma once
// The words of the game screen, the digit font, the seven-digit numbers and the level number.
#include <cstdint>

namespace zm {
struct Game;

inline constexpr int32_t fullRedrawOffset = 1111111;

void drawPlayerLabel(Game& game, int column);
void drawHiScoreLabel(Game& game);
void drawPageLabel(Game& game);
void drawReadyLabel(Game& game, int column);
void drawGameOverLabel(Game& game, int column);
void drawDigit(Game& game, int digit, int column, int yDiv4);
void drawNumber(Game& game, int32_t previous, int32_t value, int column);
void drawLevelNumber(Game& game, uint16_t level);
}  // namespace zm
