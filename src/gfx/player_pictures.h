#pragma once
// The eight player pictures: closed disc, four open-mouth pictures, three death frames.
#include <cstdint>

namespace zm {
class Screen;

enum class PlayerPicture {
    playerClosed,
    playerRight,
    playerLeft,
    playerDown,
    playerUp,
    deathSlump,
    deathMound,
    deathBurst
};

// Draws the picture for a player at (x, y). The disc and mouth pictures paint in the current
// colour; the death frames select the player's colour themselves and leave it current.
void drawPlayerPicture(Screen& screen, PlayerPicture picture, int16_t x, int16_t y, uint8_t colour);
}  // namespace zm
