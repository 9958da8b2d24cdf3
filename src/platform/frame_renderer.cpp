#include "platform/frame_renderer.h"

#include <string_view>

#include "platform/font_8x14.h"
#include "platform/platform.h"

namespace zm {

// In the colour number, bit 0 is blue, bit 1 green and bit 2 red, each adding 0xAA, and bit 3 adds
// 0x55 to all three: 12 is bright red, FF 55 55. Colour 6 is the exception, with its green halved
// to make brown.
const std::array<Rgb, 16> kStandardPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

namespace {

// At this cell size the 640 x 350 image has room for 80 columns and 25 rows.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 14;
constexpr uint8_t kTextColour = 7;  // light grey on black, the text mode's default attribute
// The underline cursor of the PC's text mode covers the two bottom scan lines of the cell.
constexpr int kCursorFirstLine = 12;
constexpr int kCursorLastLine = 13;

using Glyph = std::array<uint8_t, kCellHeight>;

// A glyph drawn as 14 rows of 8 characters, '#' lit; bit 7 is the leftmost pixel.
constexpr Glyph glyphFromArt(std::string_view art) {
    // The art is one string without line breaks, so row r starts at character 8r. A row "##.##..."
    // becomes 0xD8.
    Glyph glyph{};
    for (int row = 0; row < kCellHeight; ++row) {
        uint8_t bits = 0;
        for (int col = 0; col < kCellWidth; ++col) {
            if (art[static_cast<size_t>(row * kCellWidth + col)] == '#') bits |= static_cast<uint8_t>(0x80 >> col);
        }
        glyph[static_cast<size_t>(row)] = bits;
    }
    return glyph;
}

// The console font is the Nordic code page, which has other signs at these three places.
constexpr Glyph kCentSign = glyphFromArt(
    "........"
    "........"
    "...##..."
    "...##..."
    ".######."
    "##.##..."
    "##.##..."
    "##.##..."
    "##.##..."
    ".######."
    "...##..."
    "...##..."
    "........"
    "........");

constexpr Glyph kYenSign = glyphFromArt(
    "........"
    "........"
    ".##..##."
    ".##..##."
    ".##..##."
    "..####.."
    "...##..."
    ".######."
    "...##..."
    ".######."
    "...##..."
    "...##..."
    "........"
    "........");

constexpr Glyph kRightGuillemets = glyphFromArt(
    "........"
    "........"
    "........"
    "........"
    "........"
    "##.##..."
    ".##.##.."
    "..##.##."
    ".##.##.."
    "##.##..."
    "........"
    "........"
    "........"
    "........");

// The result points at 14 row bytes that live as long as the program, so callers may hold it
// without copying.
const uint8_t* glyphFor(uint8_t ch) {
    switch (ch) {
        case 155: return kCentSign.data();
        case 157: return kYenSign.data();
        case 175: return kRightGuillemets.data();
        default: return kConsoleFont8x14[ch];
    }
}

void putPixel(uint8_t* rgb, const Rgb& c) {
    rgb[0] = c.r;
    rgb[1] = c.g;
    rgb[2] = c.b;
}

// Every pixel is written, so the image needs no clearing first. Plain pointers: through the
// vector every byte store would reload its data pointer, which made a frame cost 0.3 ms.
void renderGraphics(const Framebuffer& fb, RgbImage& out) {
    const uint8_t* in = fb.pixels.data();
    uint8_t* rgb = out.rgb.data();
    // The mask keeps the index within the 16 palette entries whatever the pixel byte holds. The
    // caller must have sized the image to three bytes per pixel.
    for (size_t i = 0; i < fb.pixels.size(); ++i, rgb += 3) putPixel(rgb, kStandardPalette[in[i] & 15]);
}

// On a cleared image only the lit pixels are written: a page of text is mostly black.
void renderText(const TextScreen& text, bool cursorShown, RgbImage& out) {
    const Rgb& fg = kStandardPalette[kTextColour];
    const size_t rowBytes = static_cast<size_t>(out.width) * 3;
    for (int row = 1; row <= kTextRows; ++row) {
        for (int col = 1; col <= kTextColumns; ++col) {
            const uint8_t* glyph = glyphFor(text.cell(col, row));
            // Columns and rows count from 1. Column 3 of row 2 starts at 14 * 1920 + 16 * 3 = byte
            // 26928.
            uint8_t* cell = out.rgb.data() + static_cast<size_t>((row - 1) * kCellHeight) * rowBytes +
                            static_cast<size_t>((col - 1) * kCellWidth) * 3;
            for (int line = 0; line < kCellHeight; ++line, cell += rowBytes) {
                uint8_t bits = glyph[line];
                // Stops once no lit bits remain to the right, so a blank glyph line costs a single
                // test.
                for (int dx = 0; bits != 0; ++dx, bits = static_cast<uint8_t>(bits << 1)) {
                    if (bits & 0x80) putPixel(cell + dx * 3, fg);
                }
            }
        }
    }
    if (!cursorShown) return;
    uint8_t* cursor = out.rgb.data() +
                      static_cast<size_t>((text.cursorRow() - 1) * kCellHeight + kCursorFirstLine) * rowBytes +
                      static_cast<size_t>((text.cursorColumn() - 1) * kCellWidth) * 3;
    for (int line = kCursorFirstLine; line <= kCursorLastLine; ++line, cursor += rowBytes) {
        for (int dx = 0; dx < kCellWidth; ++dx) putPixel(cursor + dx * 3, fg);
    }
}

}  // namespace

void renderDisplay(const Platform& platform, bool cursorShown, RgbImage& out) {
    out.width = kScreenWidth;
    out.height = kScreenHeight;
    const size_t bytes = static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3;
    if (platform.inGraphicsMode()) {
        out.rgb.resize(bytes);
        renderGraphics(platform.framebuffer(), out);
    } else {
        // Clears even an image being reused, since renderText leaves unlit pixels untouched.
        out.rgb.assign(bytes, 0);
        renderText(platform.text(), cursorShown, out);
    }
}

}  // namespace zm
