#pragma once
// The spare-life icons on the top band.
#include <cstdint>

namespace zm {
class Screen;

// The character column of player's index-th icon (from 1).
int lifeIconColumn(int player, int index);
// The icon in the player's colour, which stays current.
void drawLifeIcon(Screen& screen, uint8_t colour, int player, int index);
}  // namespace zm
