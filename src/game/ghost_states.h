#pragma once
// The ghost states. The code mod 10 is the ghost's condition (0 normal, 1 frightened,
// 2 flashing, 3 eyes) and the tens its place (0 in the maze, 10 in the house, 20 on the way out);
// 6 is a normal ghost scattering in the maze.
#include <cstdint>

namespace zm {

inline constexpr uint8_t kGhostChasing = 0;
inline constexpr uint8_t kGhostFrightened = 1;
inline constexpr uint8_t kGhostFlashing = 2;
inline constexpr uint8_t kGhostEyes = 3;
inline constexpr uint8_t kGhostScattering = 6;
inline constexpr uint8_t kGhostInHouse = 10;
inline constexpr uint8_t kGhostInHouseFrightened = 11;
inline constexpr uint8_t kGhostInHouseFlashing = 12;
inline constexpr uint8_t kGhostEyesEntering = 13;
inline constexpr uint8_t kGhostLeaving = 20;
inline constexpr uint8_t kGhostLeavingFrightened = 21;
inline constexpr uint8_t kGhostLeavingFlashing = 22;

// A code's condition (kGhostChasing, kGhostFrightened, kGhostFlashing or kGhostEyes) and its
// place (0 in the maze, kGhostInHouse or kGhostLeaving).
constexpr uint8_t ghostCondition(uint8_t state) { return state % 10; }
constexpr uint8_t ghostPlace(uint8_t state) { return state / 10 * 10; }

}  // namespace zm
