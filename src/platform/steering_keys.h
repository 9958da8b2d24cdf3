#pragma once
// The characters the players steer with in play, as the game reads them: player 1 the letters,
// player 2 the number pad's digits, each in the order up, left, right, down.
#include <array>

namespace zm {

inline constexpr std::array<std::array<char, 4>, 2> kSteeringCharacters = {
    {{'e', 's', 'f', 'c'}, {'8', '4', '6', '2'}}};

// Player 1 or 2's character for direction 0 (up) to 3 (down).
constexpr char steeringCharacter(int player, int direction) {
    return kSteeringCharacters[static_cast<size_t>(player - 1)][static_cast<size_t>(direction)];
}

}  // namespace zm
