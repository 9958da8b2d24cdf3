/*
 * Sets up a fake platform's text page or framebuffer, renders it to a 640 x 350 RGB image and
 * reads pixels back out of it. Text cells are turned into strings of 112 signs, so a drawn cell
 * can be compared directly with the font's own bits. The later tests drive the incremental updater
 * through a sequence of display changes and hold its image against a full render of the same
 * state. They also check the boxes it names, since a changed pixel outside them would go
 * unannounced.
 */
#include "platform/display/frame_renderer.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "gfx/screen.h"
#include "platform/display/font_8x14.h"
#include "support/fake_platform.h"

namespace zm {
namespace {

Rgb pixel(const RgbImage& image, int x, int y) {
    // Rows follow each other without padding, three bytes a pixel. The last pixel (639, 349) is
    // number 223999 and starts at byte 671997 of 672000. The coordinates aren't checked, so the
    // caller must stay inside the picture.
    size_t at = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kLightGrey{0xAA, 0xAA, 0xAA};

// The cell's 8 x 14 pixels as '#' (light grey) and '.' (black); anything else shows as '?'.
std::string cellArt(const RgbImage& image, int column, int row) {
    std::string art;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Columns and rows count from 1 as in gotoXY, pixels from 0: cell (3, 2) starts at x
            // 16, y 14.
            Rgb c = pixel(image, (column - 1) * 8 + x, (row - 1) * 14 + y);
            art += same(c, kLightGrey) ? '#' : same(c, kBlack) ? '.' : '?';
        }
    }
    return art;
}

std::string fontArt(uint8_t ch) {
    std::string art;
    for (int y = 0; y < 14; ++y) {
        // The highest bit of a font row is its leftmost pixel, so x = 0 tests 0x80 and x = 7 tests
        // 0x01. The order of signs matches cellArt, which lets the two strings be compared as they
        // are.
        for (int x = 0; x < 8; ++x) art += (kConsoleFont8x14[ch][y] & (0x80 >> x)) ? '#' : '.';
    }
    return art;
}

TEST(FrameRenderer, GraphicsModeShowsEachIndexInTheStandardPalette) {
    testing::FakePlatform platform;
    platform.setDisplayMode(kColourGraphicsMode);
    for (int i = 0; i < 16; ++i) platform.framebuffer().pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // The bottom right pixel guards the far end of the picture; a wrong row length or a loop that
    // stops early would miss it.
    platform.framebuffer().pixels[639 + 349 * 640] = 14;
    RgbImage image;
    renderDisplay(platform, true, image);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 350);
    ASSERT_EQ(image.rgb.size(), 640u * 350u * 3u);
    // Index 6 breaks the regular pattern: it is brown, with green at 85, where plain dark yellow
    // would have 170.
    const Rgb expected[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                              {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                              {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                              {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(same(pixel(image, i, 0), expected[i])) << "index " << i;
    EXPECT_TRUE(same(pixel(image, 639, 349), expected[14]));
    // Pixel 16 lies just past the sixteen written ones, so it must still show index 0.
    EXPECT_TRUE(same(pixel(image, 16, 0), kBlack));
}

TEST(FrameRenderer, MonoModeUsesTheSamePalette) {
    testing::FakePlatform platform;
    platform.setDisplayMode(kMonoGraphicsMode);
    platform.framebuffer().pixels[5] = 15;
    RgbImage image;
    renderDisplay(platform, false, image);
    EXPECT_TRUE(same(pixel(image, 5, 0), Rgb{255, 255, 255}));
}

TEST(FrameRenderer, ATextCellShowsItsGlyphInLightGreyOnBlack) {
    testing::FakePlatform platform;
    platform.text().gotoXY(3, 2);
    platform.text().write(static_cast<uint8_t>(0xDB));  // the full block
    // Written without moving the cursor again, so it lands one cell to the right, in column 4. A
    // character code taken as signed would go wrong here, because 130 doesn't fit in a signed
    // byte.
    platform.text().write(static_cast<uint8_t>(130));   // a letter above 127
    RgbImage image;
    renderDisplay(platform, false, image);
    EXPECT_EQ(cellArt(image, 3, 2), fontArt(0xDB));
    // Keeps the comparison above from passing on a blank glyph: the full block must have lit
    // pixels in the font.
    EXPECT_NE(fontArt(0xDB).find('#'), std::string::npos);
    EXPECT_EQ(cellArt(image, 4, 2), fontArt(130));
    // An untouched cell is 8 x 14 = 112 black pixels.
    EXPECT_EQ(cellArt(image, 1, 1), std::string(112, '.'));
}

TEST(FrameRenderer, TheNordicSignsAreReplacedByTheUsSigns) {
    // The console font holds o-slash, O-slash and the currency sign at these places.
    testing::FakePlatform platform;
    // The four codes fill columns 1 to 4 of the top row in this order; the column numbers used
    // below depend on it.
    platform.text().write(static_cast<uint8_t>(155));
    platform.text().write(static_cast<uint8_t>(157));
    platform.text().write(static_cast<uint8_t>(175));
    platform.text().write(static_cast<uint8_t>(174));
    platform.text().gotoXY(1, 1);
    RgbImage image;
    renderDisplay(platform, false, image);
    for (uint8_t ch : {155, 157, 175}) {
        int col = ch == 155 ? 1 : ch == 157 ? 2 : 3;
        // Two conditions together: the cell must not be the font's glyph, and it must not be empty
        // either, or dropping the sign would count as replacing it.
        EXPECT_NE(cellArt(image, col, 1), fontArt(ch)) << int(ch);
        EXPECT_NE(cellArt(image, col, 1), std::string(112, '.')) << int(ch);
    }
    // The right guillemets are the left ones mirrored within the 7 lit columns of the cell.
    std::string left = cellArt(image, 4, 1), right = cellArt(image, 3, 1);
    for (int y = 0; y < 14; ++y) {
        // In row 2, x = 1 compares sign 17 of the right one with sign 21 of the left one. The
        // eighth column stays out of the comparison.
        for (int x = 0; x < 7; ++x) EXPECT_EQ(right[size_t(y * 8 + x)], left[size_t(y * 8 + 6 - x)]) << y << "," << x;
    }
}

TEST(FrameRenderer, TheCursorIsAnUnderlineOnTheTwoBottomLinesOfItsCellWhenLit) {
    testing::FakePlatform platform;
    platform.text().write("Hi");
    platform.text().gotoXY(10, 25);
    RgbImage lit, dark;
    // Both images come from the same page and cursor position, so the lit flag alone can make them
    // differ.
    renderDisplay(platform, true, lit);
    renderDisplay(platform, false, dark);
    // Twelve rows of 8 black pixels, then two rows of 8 lit ones: 96 + 16 = 112.
    std::string underline = std::string(12 * 8, '.') + std::string(16, '#');
    EXPECT_EQ(cellArt(lit, 10, 25), underline);
    EXPECT_EQ(cellArt(dark, 10, 25), std::string(112, '.'));
    // Nothing else differs between the two phases.
    size_t differing = 0;
    // Looking at the red byte is enough, because black and light grey differ in it (0 against
    // 0xAA).
    for (size_t i = 0; i < lit.rgb.size(); i += 3) differing += lit.rgb[i] != dark.rgb[i];
    EXPECT_EQ(differing, 16u);
    // The cursor over a character lights the bottom lines of the glyph, keeping the rest.
    platform.text().gotoXY(1, 1);
    renderDisplay(platform, true, lit);
    std::string h = fontArt('H');
    EXPECT_EQ(cellArt(lit, 1, 1), h.substr(0, 96) + std::string(16, '#'));
}

TEST(FrameRenderer, GraphicsModeShowsNoCursor) {
    testing::FakePlatform platform;
    platform.setDisplayMode(kColourGraphicsMode);
    RgbImage image;
    // The lit flag is passed as true on purpose: graphics mode has to ignore it.
    renderDisplay(platform, true, image);
    for (uint8_t byte : image.rgb) ASSERT_EQ(byte, 0);
}

// Whether the box holds the pixel.
bool inside(const Box& b, int x, int y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }

// The window's frame, updated from the marks alone, is at every step the display as rendered
// whole, and every pixel that changed lies in one of the boxes it names.
TEST(FrameUpdater, KeepsTheWholeFrameFromTheMarksAndNamesEveryChangedPixel) {
    testing::FakePlatform platform;
    Screen screen(platform.framebuffer());
    TextScreen& text = platform.text();
    // The steps run in order on one platform, so each starts from what the earlier ones left
    // behind. They cross from text to graphics and back, which makes the updater handle a change
    // of mode as well as small marks.
    const std::vector<std::function<void()>> steps = {
        [&] { text.write("READY"); },
        [&] { text.gotoXY(40, 12); },
        [&] { text.setCell(80, 25, 'Z'); },
        [&] {
            text.gotoXY(1, 25);
            text.writeLine("the last row scrolls the page");
        },
        [&] { platform.setDisplayMode(kColourGraphicsMode); },
        [&] {
            screen.setColour(12);
            screen.drawHLine(3, 630, 200);
        },
        [&] {
            screen.setColour(9);
            screen.drawThickBox(100, 20, 300, 340);
        },
        [&] { screen.eraseBlock24(108, 30); },
        [&] { screen.eraseBlock32(630, 345); },  // down into the discarded rows
        [&] {
            screen.setColour(14);
            // At eight pixels a byte, 640 x 350 takes 28000 bytes, so 27999 is the last one. 0x81
            // sets its two outermost bits.
            screen.paintByte(27999, 0x81);
        },
        [&] {},
        [&] { platform.setDisplayMode(kTextMode); },
        [&] { text.write("AGAIN"); },
    };
    FrameUpdater frame;
    RgbImage before, whole;
    bool lit = true;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        // The phase flips before each update, so even the step that does nothing brings a new
        // cursor phase. That step runs in graphics mode, where the phase must not show.
        lit = !lit;
        // A copy has to be taken before the update, which changes the image in place.
        before = frame.image();
        frame.update(platform, lit);
        renderDisplay(platform, lit, whole);
        ASSERT_EQ(frame.image().rgb, whole.rgb) << "step " << i;
        // Without an earlier image of the same size there is nothing to compare, and pixel() would
        // read past its end.
        if (before.rgb.size() != whole.rgb.size()) continue;
        for (int y = 0; y < 350; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (same(pixel(before, x, y), pixel(whole, x, y))) continue;
                bool named = false;
                // A box may cover unchanged pixels too; only a changed pixel that no box holds is
                // an error. Right and lower edges are exclusive.
                for (const Box& b : frame.changes()) named = named || inside(b, x, y);
                ASSERT_TRUE(named) << "step " << i << " pixel " << x << "," << y;
            }
        }
    }
}

// At the title page and the prompt the only change is the cursor's blink: one cell.
TEST(FrameUpdater, ACursorBlinkRedrawsOneCell) {
    testing::FakePlatform platform;
    // Fills the top 20 rows, so the cursor at (33, 7) stands on a letter and has neighbours that
    // must stay out of the box.
    platform.text().write(std::string(80 * 20, 'x'));
    platform.text().gotoXY(33, 7);
    FrameUpdater frame;
    frame.update(platform, true);
    // Starts with dark because the first update was lit; each pass therefore flips the phase and
    // has something to redraw.
    for (bool lit : {false, true, false}) {
        ASSERT_TRUE(frame.update(platform, lit));
        ASSERT_EQ(frame.changes().size(), 1u);
        const Box& b = frame.changes()[0];
        // Column 33 covers x 256 to 264 and row 7 covers y 84 to 98, the upper bounds exclusive.
        EXPECT_EQ(b.x0, 32 * 8);
        EXPECT_EQ(b.x1, 33 * 8);
        EXPECT_EQ(b.y0, 6 * 14);
        EXPECT_EQ(b.y1, 7 * 14);
    }
    // The loop ended dark, so a further dark update finds nothing to change and says so by
    // returning false.
    EXPECT_FALSE(frame.update(platform, false));
}

}  // namespace
}  // namespace zm
