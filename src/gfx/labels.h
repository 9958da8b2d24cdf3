#pragma once
// The words of the game screen, the digit font, the seven-digit numbers and the level number.
#include <cstdint>

namespace zm {
class Screen;
struct ColourScheme;

inline constexpr int32_t fullRedrawOffset = 1111111;

// The words, in the current colour, at a character column of their fixed row.
void drawPlayerLabel(Screen& screen, int column);
void drawHiScoreLabel(Screen& screen);
void drawPageLabel(Screen& screen);
void drawReadyLabel(Screen& screen, int column);
void drawGameOverLabel(Screen& screen, int column);
// One digit cell, erased and then drawn in colWhite (left current); a digit outside 0..9 only erases.
void drawDigit(Screen& screen, const ColourScheme& colours, int digit, int column, int yDiv4);
// The seven digits of value on the top band from column on, redrawing only those that differ
// from previous; previous + fullRedrawOffset redraws every one.
void drawNumber(Screen& screen, const ColourScheme& colours, int32_t previous, int32_t value, int column);
void drawLevelNumber(Screen& screen, const ColourScheme& colours, uint16_t level);
}  // namespace zm
