#pragma once
// The ghost states. The code mod 10 is the ghost's condition (0 normal, 1 frightened,
// 2 flashing, 3 eyes) and the tens its place (0 in the maze, 10 in the house, 20 on the way out);
// 6 is a normal ghost scattering in the maze.
#include <cstdint>

namespace zm {

inline constexpr uint8_t ghostChasing = 0;
inline constexpr uint8_t ghostFrightened = 1;
inline constexpr uint8_t ghostFlashing = 2;
inline constexpr uint8_t ghostEyes = 3;
inline constexpr uint8_t ghostScattering = 6;
inline constexpr uint8_t ghostInHouse = 10;
inline constexpr uint8_t ghostInHouseFrightened = 11;
inline constexpr uint8_t ghostInHouseFlashing = 12;
inline constexpr uint8_t ghostEyesEntering = 13;
inline constexpr uint8_t ghostLeaving = 20;
inline constexpr uint8_t ghostLeavingFrightened = 21;
inline constexpr uint8_t ghostLeavingFlashing = 22;

}  // namespace zm
