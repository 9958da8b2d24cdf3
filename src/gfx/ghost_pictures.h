#pragma once
// The ghost pictures: the normal body with looking eyes and two skirt frames, the frightened
// body, and the eyes of an eaten ghost.
#include <cstdint>

namespace zm {
struct Game;

enum class GhostLook { up, down, right, left };
enum class SkirtFrame { a, b };

void drawNormalGhost(Game& game, int16_t x, int16_t y, uint8_t colour, GhostLook look, SkirtFrame skirt);
void drawFrightenedGhost(Game& game, int16_t x, int16_t y, SkirtFrame skirt);
void drawGhostEyes(Game& game, int16_t x, int16_t y);
}  // namespace zm
