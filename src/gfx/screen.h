#pragma once
// The 640 x 350 drawing surface of the game, written in byte columns of 8 pixels with a
// current colour and a bit mask. Every picture and line of the game reaches the display
// through paintByte; offsets beyond the last row are accepted and discarded.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/framebuffer.h"

namespace zm {

inline constexpr int kBytesPerRow = 80;
inline constexpr uint32_t kVisibleBytes = kBytesPerRow * kScreenHeight;  // 28000

namespace screen_detail {
inline constexpr uint64_t kEachByte = 0x0101010101010101ull;
// Bit 128 >> i of a mask selects pixel 8b + i, the byte at index i of the row in memory.
inline constexpr std::array<uint64_t, 256> kMaskToPixels = [] {
    std::array<uint64_t, 256> table{};
    for (int mask = 0; mask < 256; ++mask) {
        std::array<uint8_t, 8> bytes{};
        for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(i)] = (mask & (0x80 >> i)) ? 0xFF : 0x00;
        table[static_cast<size_t>(mask)] = std::bit_cast<uint64_t>(bytes);
    }
    return table;
}();
}  // namespace screen_detail

// One paint of a picture laid out in advance: its byte column as a pixel offset from the
// picture's first pixel, and its mask.
struct LaidOutPaint {
    uint32_t pixel;
    uint8_t mask;
};

// A picture's paints laid out in advance, relative to its first pixel: in order, one by one,
// and as the box of rows x bytes byte columns they fall in, one word per byte column with a
// byte 0xFF for each pixel that takes the colour (0 where the picture leaves the column alone).
struct LaidOutPicture {
    const LaidOutPaint* paints = nullptr;
    uint32_t count = 0;
    const uint64_t* box = nullptr;
    uint32_t rows = 0;   // the paints reach rows 0 .. rows - 1
    uint32_t bytes = 0;  // and byte columns 0 .. bytes - 1
};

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

    // A picture's paints, its box known to lie on the surface with its first pixel at `origin`,
    // and marked as changed: a picture checks its bounds and marks its box once. The mask of
    // the last paint stays current, as if each had been a paintByte.
    void paintOnSurface(size_t origin, const LaidOutPicture& picture);

private:
    void paint(uint32_t byteOffset) {
        if (byteOffset >= kVisibleBytes) {
            discard(byteOffset);
            return;
        }
        if (mask_ == 0) return;
        const auto y = static_cast<int>(byteOffset / kBytesPerRow);
        const auto b = static_cast<int>(byteOffset % kBytesPerRow);
        ink(&fb_.pixels[byteOffset * 8]);
        fb_.changed.mark(y, b, b + 1);
    }
    // The eight pixels of one byte column take the colour where the mask says so.
    void ink(uint8_t* pixels) {
        if (planes_ == 15) [[likely]] {
            // Eight pixels at once: the mask spread to one byte per pixel selects which take the colour.
            uint64_t now;
            std::memcpy(&now, pixels, 8);
            const uint64_t select = screen_detail::kMaskToPixels[mask_];
            now = (now & ~select) | (screen_detail::kEachByte * colour_ & select);
            std::memcpy(pixels, &now, 8);
        } else {
            inkPlanes(pixels);
        }
        ++fb_.generation;
    }
    void inkPlanes(uint8_t* pixels);
    void discard(uint32_t byteOffset);
    template <int Bytes>
    void eraseBlock(int16_t y, int firstByte);

    Framebuffer& fb_;
    uint8_t colour_ = 0;
    uint8_t mask_ = 0;
    uint8_t planes_ = 15;
    uint64_t stray_ = 0;
};

}  // namespace zm
