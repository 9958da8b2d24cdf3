/*
 * Turns the platform's picture into RGB bytes by two routes that share the palette and the glyph
 * lookup. renderDisplay builds a whole image from a const platform and leaves the change marks
 * alone. FrameUpdater keeps its own image between calls, redraws only the marked parts, lists them
 * as boxes and then resets the marks. Since an update uses the marks up, two updaters on one
 * platform would each miss what the other had taken. Both routes choose between the graphics
 * surface and the text screen by inGraphicsMode.
 */
#include "platform/display/frame_renderer.h"

#include <algorithm>
#include <string_view>

#include "platform/display/font_8x14.h"
#include "platform/platform.h"

namespace zm {

// The order is the colour number: bit 0 adds blue, bit 1 green, bit 2 red, and bit 3 raises all
// three by 0x55. Entry 6 breaks the pattern, with its green halved to 0x55, which gives brown
// instead of dark yellow. The lookups by a variable colour mask it with 15, so they stay inside
// the table.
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

constexpr int kCellWidth = kCharacterWidth;
constexpr int kCellHeight = kCharacterHeight;
constexpr uint8_t kTextColour = 7;  // light grey on black, the text mode's default attribute
// The underline cursor of the PC's text mode covers the two bottom scan lines of the cell.
constexpr int kCursorFirstLine = 12;
// Counted from 0 within the cell, and inclusive.
constexpr int kCursorLastLine = 13;

using Glyph = std::array<uint8_t, kCellHeight>;

// A glyph drawn as 14 rows of 8 characters, '#' lit; bit 7 is the leftmost pixel.
constexpr Glyph glyphFromArt(std::string_view art) {
    // The art must hold all 112 characters, rows joined without separators. The row "##.##..."
    // becomes 0xD8 and ".######." becomes 0x7E.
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

// Gives 14 bytes, one per scan line from the top. The replaced signs are constants of this
// namespace, so the pointer outlives the call. All text drawing here looks its glyphs up through
// this function, so the three replacements appear everywhere alike.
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
    // The image must already have three bytes for each framebuffer pixel; renderDisplay sizes it
    // before the call.
    const uint8_t* in = fb.pixels.data();
    uint8_t* rgb = out.rgb.data();
    // The mask keeps the index within the 16 colours: a stored 17 would show as colour 1.
    for (size_t i = 0; i < fb.pixels.size(); ++i, rgb += 3) putPixel(rgb, kStandardPalette[in[i] & 15]);
}

// On a cleared image only the lit pixels are written: a page of text is mostly black.
void renderText(const TextScreen& text, bool cursorShown, RgbImage& out) {
    const Rgb& fg = kStandardPalette[kTextColour];
    // Bytes from one scan line to the one below: 1920 for a width of 640.
    const size_t rowBytes = static_cast<size_t>(out.width) * 3;
    for (int row = 1; row <= kTextRows; ++row) {
        for (int col = 1; col <= kTextColumns; ++col) {
            const uint8_t* glyph = glyphFor(text.cell(col, row));
            // Columns and rows of text count from 1, pixels from 0. Column 3 of row 2 starts at x
            // 16, y 14, which is byte 14 * 1920 + 48 = 26928.
            uint8_t* cell = out.rgb.data() + static_cast<size_t>((row - 1) * kCellHeight) * rowBytes +
                            static_cast<size_t>((col - 1) * kCellWidth) * 3;
            for (int line = 0; line < kCellHeight; ++line, cell += rowBytes) {
                uint8_t bits = glyph[line];
                // Each shift drops the pixel just handled, so the loop ends after the last lit one
                // and a blank line costs nothing. For 0x18 it takes five steps and lights dx 3 and
                // 4.
                for (int dx = 0; bits != 0; ++dx, bits = static_cast<uint8_t>(bits << 1)) {
                    if (bits & 0x80) putPixel(cell + dx * 3, fg);
                }
            }
        }
    }
    // The cursor goes on after the glyphs, since it covers whatever the character has on those two
    // lines.
    if (!cursorShown) return;
    uint8_t* cursor = out.rgb.data() +
                      static_cast<size_t>((text.cursorRow() - 1) * kCellHeight + kCursorFirstLine) * rowBytes +
                      static_cast<size_t>((text.cursorColumn() - 1) * kCellWidth) * 3;
    for (int line = kCursorFirstLine; line <= kCursorLastLine; ++line, cursor += rowBytes) {
        for (int dx = 0; dx < kCellWidth; ++dx) putPixel(cursor + dx * 3, fg);
    }
}

// One cell of text drawn whole (black around the glyph), with the cursor's lines when lit.
void renderCell(const TextScreen& text, int col, int row, bool cursor, RgbImage& out) {
    // The black pixels have to be written too: the image still holds the cell's earlier contents,
    // and an old glyph would show through the new one.
    const Rgb& fg = kStandardPalette[kTextColour];
    constexpr Rgb kBlackPixel{0, 0, 0};
    const size_t rowBytes = static_cast<size_t>(out.width) * 3;
    const uint8_t* glyph = glyphFor(text.cell(col, row));
    uint8_t* cell = out.rgb.data() + static_cast<size_t>((row - 1) * kCellHeight) * rowBytes +
                    static_cast<size_t>((col - 1) * kCellWidth) * 3;
    for (int line = 0; line < kCellHeight; ++line, cell += rowBytes) {
        const bool underline = cursor && line >= kCursorFirstLine && line <= kCursorLastLine;
        // The cursor replaces the glyph's bits on its lines. Drawing the cell again without the
        // cursor therefore brings those lines of the glyph back.
        const uint8_t bits = underline ? 0xFF : glyph[line];
        for (int dx = 0; dx < kCellWidth; ++dx) putPixel(cell + dx * 3, (bits & (0x80 >> dx)) ? fg : kBlackPixel);
    }
}

}  // namespace

// The mode starts at -1, which no display mode equals, so the first update converts everything.
// The comparison has to come before the new mode is stored.
bool FrameUpdater::update(Platform& platform, bool cursorShown) {
    // The boxes describe one update only; a caller has to use them before the next call.
    changes_.clear();
    const bool whole = platform.displayMode() != mode_;
    mode_ = platform.displayMode();
    image_.width = kScreenWidth;
    image_.height = kScreenHeight;
    // Allocates on the first call. Later the size is the same, so the pixels stay, and the partial
    // updates build on them.
    image_.rgb.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3);
    if (platform.inGraphicsMode()) {
        updateGraphics(platform, whole);
    } else {
        updateText(platform, cursorShown, whole);
    }
    return !changes_.empty();
}

// Rows changed next to each other become one box.
void FrameUpdater::addRow(int x0, int y0, int x1, int y1) {
    // Relies on rows arriving from top to bottom. The joined box spans both rows' widths, so it
    // may take in unchanged pixels: x 0 to 8 on row 10 and x 16 to 24 on row 11 give x 0 to 24, y
    // 10 to 12.
    if (!changes_.empty() && changes_.back().y1 == y0) {
        Box& b = changes_.back();
        b.x0 = std::min(b.x0, x0);
        b.x1 = std::max(b.x1, x1);
        b.y1 = y1;
        return;
    }
    changes_.push_back({x0, y0, x1, y1});
}

void FrameUpdater::updateGraphics(Platform& platform, bool whole) {
    Framebuffer& fb = platform.framebuffer();
    ChangedRows& changed = fb.changed;
    if (whole) changed.markAll();
    const uint8_t* in = fb.pixels.data();
    for (int y = changed.top; y < changed.bottom; ++y) {
        // Marks count in groups of 8 pixels, half-open: first 2 and end 5 mean pixels 16 up to 40.
        const int first = changed.first[static_cast<size_t>(y)] * 8, end = changed.end[static_cast<size_t>(y)] * 8;
        // Rows between top and bottom may themselves be unmarked; they get no box.
        if (first >= end) continue;
        const size_t at = static_cast<size_t>(y) * kScreenWidth;
        uint8_t* rgb = image_.rgb.data() + (at + static_cast<size_t>(first)) * 3;
        for (int x = first; x < end; ++x, rgb += 3)
            putPixel(rgb, kStandardPalette[in[at + static_cast<size_t>(x)] & 15]);
        addRow(first, y, end, y + 1);
    }
    // Only after the loop, which still reads the marks. Without it the next update would redraw
    // the same rows.
    changed.reset();
}

void FrameUpdater::updateText(Platform& platform, bool cursorShown, bool whole) {
    TextScreen& text = platform.text();
    auto& changed = text.changed();
    if (whole) changed.markAll();
    // The cursor's cell changes when it blinks or moves: off where it was, on where it is.
    const int column = cursorShown ? text.cursorColumn() : 0, row = cursorShown ? text.cursorRow() : 0;
    // Both cells are marked before the loop below, which then redraws them like any changed text.
    // Marks count from 0 and the cursor from 1: a cursor at column 5, row 3 marks cells 4 up to 5
    // of row 2. Zero stands for an unlit cursor, so a blink is simply a change to or from 0.
    if (column != cursorColumn_ || row != cursorRow_) {
        if (cursorRow_ != 0) changed.mark(cursorRow_ - 1, cursorColumn_ - 1, cursorColumn_);
        if (row != 0) changed.mark(row - 1, column - 1, column);
        cursorColumn_ = column;
        cursorRow_ = row;
    }
    for (int r = changed.top; r < changed.bottom; ++r) {
        const int first = changed.first[static_cast<size_t>(r)], end = changed.end[static_cast<size_t>(r)];
        if (first >= end) continue;
        // With the cursor unlit, row and column are 0 and match no cell, as r + 1 and c + 1 start
        // at 1.
        for (int c = first; c < end; ++c) renderCell(text, c + 1, r + 1, r + 1 == row && c + 1 == column, image_);
        addRow(first * kCellWidth, r * kCellHeight, end * kCellWidth, (r + 1) * kCellHeight);
    }
    changed.reset();
}

// Nothing is clipped here: the whole 8 x 14 cell must lie inside the image, which must already
// have its size.
void drawCharacter(RgbImage& out, int x, int y, uint8_t ch, uint8_t foreground, uint8_t background) {
    const Rgb& fg = kStandardPalette[foreground & 15];
    const Rgb& bg = kStandardPalette[background & 15];
    const uint8_t* glyph = glyphFor(ch);
    const size_t rowBytes = static_cast<size_t>(out.width) * 3;
    uint8_t* cell = out.rgb.data() + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * 3;
    for (int line = 0; line < kCellHeight; ++line, cell += rowBytes) {
        for (int dx = 0; dx < kCellWidth; ++dx) putPixel(cell + dx * 3, (glyph[line] & (0x80 >> dx)) ? fg : bg);
    }
}

void renderDisplay(const Platform& platform, bool cursorShown, RgbImage& out) {
    out.width = kScreenWidth;
    out.height = kScreenHeight;
    const size_t bytes = static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3;
    if (platform.inGraphicsMode()) {
        // No clearing is needed for graphics, where old pixels are overwritten. The text branch
        // must zero the image, or glyphs of an earlier picture would remain.
        out.rgb.resize(bytes);
        renderGraphics(platform.framebuffer(), out);
    } else {
        out.rgb.assign(bytes, 0);
        renderText(platform.text(), cursorShown, out);
    }
}

}  // namespace zm
