#pragma once
// The 640 x 350 drawing surface of the game, written in byte columns of 8 pixels with a
// current colour and a bit mask. Every picture and line of the game reaches the display
// through paintByte; offsets beyond the last row are accepted and discarded.
#include <cstdint>

#include "platform/framebuffer.h"

namespace zm {

inline constexpr int kBytesPerRow = 80;
inline constexpr uint32_t kVisibleBytes = kBytesPerRow * kScreenHeight;  // 28000

class Screen {
public:
    explicit Screen(Framebuffer& fb) : fb_(fb) {}

    void setColour(uint8_t colour) { colour_ = colour; }
    uint8_t colour() const { return colour_; }
    void setColourPlanes(uint8_t planes) { planes_ = planes & 15; }
    uint8_t colourPlanes() const { return planes_; }
    void setBitMask(uint8_t mask) { mask_ = mask; }
    uint8_t bitMask() const { return mask_; }

    // The one paint: each pixel of the byte column whose bit (128 >> i) is set takes the colour.
    void paintByte(uint16_t byteOffset, uint8_t mask) {
        mask_ = mask;
        paint(byteOffset);
    }
    void paintBytePair(uint16_t byteOffset, uint8_t leftMask, uint8_t rightMask);
    void paintByteRun(uint16_t byteOffset, uint8_t leftMask, uint8_t rightMask, uint16_t count);
    // rows bytes, one per row downward from the offset, each with the current mask.
    void paintColumn(uint16_t byteOffset, uint16_t rows);

    void drawHLine(int16_t x1, int16_t x2, int16_t y);
    void drawThickHLine(int16_t x1, int16_t x2, int16_t y);
    void drawVLine(int16_t x, int16_t y1, int16_t y2);
    void drawThickVLine(int16_t x, int16_t ya, int16_t yb);
    void drawThickBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

    // Erases select colour 0 (colBlack, which is 0 in both colour schemes) and leave it current.
    void eraseBlock24(int16_t x, int16_t y);
    void eraseBlock32(int16_t x, int16_t y);
    void eraseCell(uint16_t byteOffset);

    // How many paints fell outside the surface buffer altogether (offsets of 80 x 355 and
    // more); no caller of the game should ever get there.
    uint64_t stray() const { return stray_; }

    Framebuffer& framebuffer() { return fb_; }

private:
    void paint(uint32_t byteOffset);
    void eraseBlock(int16_t y, int firstByte, int bytes);

    Framebuffer& fb_;
    uint8_t colour_ = 0;
    uint8_t mask_ = 0;
    uint8_t planes_ = 15;
    uint64_t stray_ = 0;
};

}  // namespace zm
