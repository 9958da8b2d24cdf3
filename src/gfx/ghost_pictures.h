#pragma once
// The ghost pictures: the normal body with looking eyes and two skirt frames, the frightened
// body, and the eyes of an eaten ghost.
#include <cstdint>

namespace zm {
class Screen;
struct ColourScheme;

enum class GhostLook { up, down, right, left };
enum class SkirtFrame { a, b };

// Each picture is placed by the ghost's centre (x, y).
// The normal ghost in its own colour, which stays current.
void drawNormalGhost(Screen& screen, int16_t x, int16_t y, uint8_t colour, GhostLook look, SkirtFrame skirt);
// colBlue with a colBlack mouth; colBlack stays current.
void drawFrightenedGhost(Screen& screen, const ColourScheme& colours, int16_t x, int16_t y, SkirtFrame skirt);
// colWhite, which stays current.
void drawGhostEyes(Screen& screen, const ColourScheme& colours, int16_t x, int16_t y);
}  // namespace zm
