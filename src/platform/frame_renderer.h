#pragma once
// What the display shows, as 640 x 350 RGB: the graphics surface in the standard 16-colour
// palette, or the 80 x 25 text screen drawn with the 8 x 14 font in light grey on black.
// Shared by the window's presenter and the headless screenshots, so both look the same.
#include <array>
#include <cstdint>
#include <vector>

namespace zm {
class Platform;

struct Rgb {
    uint8_t r, g, b;
};
extern const std::array<Rgb, 16> kStandardPalette;

struct RgbImage {
    int width = 640;
    int height = 350;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top to bottom
};

// cursorShown: whether the blinking text cursor is in its lit phase (text mode only).
void renderDisplay(const Platform& platform, bool cursorShown, RgbImage& out);
}  // namespace zm
