#pragma once
// The eight player pictures: closed disc, four open-mouth pictures, three death frames.
namespace zm {
struct Game;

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

// Draws the picture for the current player at its present position.
void drawPlayerPicture(Game& game, PlayerPicture picture);
}  // namespace zm
