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

// A box of pixels, half-open.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// cursorShown: whether the blinking text cursor is in its lit phase (text mode only).
void renderDisplay(const Platform& platform, bool cursorShown, RgbImage& out);

// One character cell of the text mode's 8 x 14 font at pixel (x, y) of out, in two colours of
// the standard palette, the whole cell drawn (for what the window shows over the picture).
inline constexpr int kCharacterWidth = 8;
inline constexpr int kCharacterHeight = 14;
void drawCharacter(RgbImage& out, int x, int y, uint8_t ch, uint8_t foreground, uint8_t background);

// The display as RGB, kept up to date part by part for the window: an update converts only
// what the surface or the text screen marked as changed since the last one (and the cursor's
// cell when it blinks or moves), takes those marks, and names the boxes it redrew. A new
// display mode is converted whole.
class FrameUpdater {
public:
    // False when nothing changed since the last update.
    bool update(Platform& platform, bool cursorShown);
    const RgbImage& image() const { return image_; }
    const std::vector<Box>& changes() const { return changes_; }

private:
    void updateGraphics(Platform& platform, bool whole);
    void updateText(Platform& platform, bool cursorShown, bool whole);
    void addRow(int x0, int y0, int x1, int y1);

    RgbImage image_;
    std::vector<Box> changes_;
    int mode_ = -1;
    int cursorColumn_ = 0, cursorRow_ = 0;  // where the lit cursor was drawn; 0: not drawn
};
}  // namespace zm
