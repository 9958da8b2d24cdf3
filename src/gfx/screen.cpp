#include "gfx/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zm {

namespace {
constexpr uint8_t kBlack = 0;
// Figures near the bottom edge are erased and drawn down to y = 354: a player leaving the
// tunnel downward stands at y = 345, and its next erase block reaches nine rows below that.
constexpr uint32_t kDiscardedRowsEnd = kBytesPerRow * (kScreenHeight + 5);
constexpr uint64_t kEachByte = 0x0101010101010101ull;

// Bit 128 >> i of a mask selects pixel 8b + i, the byte at index i of the row in memory.
constexpr std::array<uint64_t, 256> kMaskToPixels = [] {
    std::array<uint64_t, 256> table{};
    for (int mask = 0; mask < 256; ++mask) {
        std::array<uint8_t, 8> bytes{};
        for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(i)] = (mask & (0x80 >> i)) ? 0xFF : 0x00;
        table[static_cast<size_t>(mask)] = std::bit_cast<uint64_t>(bytes);
    }
    return table;
}();
}  // namespace

void Screen::paint(uint32_t byteOffset) {
    if (byteOffset >= kVisibleBytes) {
        if (byteOffset >= kDiscardedRowsEnd) ++stray_;
        return;
    }
    if (mask_ == 0) return;
    uint32_t y = byteOffset / kBytesPerRow;
    uint32_t x0 = (byteOffset % kBytesPerRow) * 8;
    uint8_t* row = &fb_.pixels[y * kScreenWidth + x0];
    if (planes_ == 15) {
        // Eight pixels at once: the mask spread to one byte per pixel selects which take the colour.
        uint64_t pixels;
        std::memcpy(&pixels, row, 8);
        const uint64_t select = kMaskToPixels[mask_];
        pixels = (pixels & ~select) | (kEachByte * colour_ & select);
        std::memcpy(row, &pixels, 8);
    } else {
        // With all four planes enabled (the only setting the game uses) a pixel takes the
        // colour; with fewer, only the enabled planes' bits change.
        for (int i = 0; i < 8; ++i) {
            if (mask_ & (0x80 >> i)) row[i] = static_cast<uint8_t>((row[i] & ~planes_) | (colour_ & planes_));
        }
    }
    ++fb_.generation;
}

void Screen::paintBytePair(uint16_t byteOffset, uint8_t leftMask, uint8_t rightMask) {
    paintByte(byteOffset, leftMask);
    paintByte(static_cast<uint16_t>(byteOffset + 1), rightMask);
}

void Screen::paintByteRun(uint16_t byteOffset, uint8_t leftMask, uint8_t rightMask, uint16_t count) {
    paintByte(byteOffset, leftMask);
    mask_ = 255;
    for (uint32_t i = 1; i <= count; ++i) paint(byteOffset + i);
    paintByte(static_cast<uint16_t>(byteOffset + count + 1), rightMask);
}

void Screen::paintColumn(uint16_t byteOffset, uint16_t rows) {
    for (uint32_t r = 0; r < rows; ++r) paint(byteOffset + r * kBytesPerRow);
}

void Screen::drawHLine(int16_t x1, int16_t x2, int16_t y) {
    int bL = x1 / 8;
    int bR = x2 / 8;
    auto offset = static_cast<uint16_t>(kBytesPerRow * y + bL);
    auto leftMask = static_cast<uint8_t>(255 >> (x1 % 8));
    auto rightMask = static_cast<uint8_t>(0xFF00 >> ((x2 % 8) + 1));
    if (bR == bL) {
        paintByte(offset, static_cast<uint8_t>(leftMask & rightMask));
    } else if (bR == bL + 1) {
        paintBytePair(offset, leftMask, rightMask);
    } else {
        paintByteRun(offset, leftMask, rightMask, static_cast<uint16_t>(bR - bL - 1));
    }
}

void Screen::drawThickHLine(int16_t x1, int16_t x2, int16_t y) {
    for (int dy = -1; dy <= 1; ++dy) {
        drawHLine(static_cast<int16_t>(x1 - 1), static_cast<int16_t>(x2 + 1), static_cast<int16_t>(y + dy));
    }
}

void Screen::drawVLine(int16_t x, int16_t y1, int16_t y2) {
    mask_ = static_cast<uint8_t>(0x80 >> (x % 8));
    paintColumn(static_cast<uint16_t>(kBytesPerRow * y1 + x / 8), static_cast<uint16_t>(y2 - y1 + 1));
}

void Screen::drawThickVLine(int16_t x, int16_t ya, int16_t yb) {
    mask_ = 62;
    int top = std::min(ya, yb);
    paintColumn(static_cast<uint16_t>(kBytesPerRow * top + x / 8), static_cast<uint16_t>(std::abs(yb - ya) + 1));
}

void Screen::drawThickBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    drawThickHLine(x1, x2, y1);
    drawThickHLine(x1, x2, y2);
    drawThickVLine(x1, y1, y2);
    drawThickVLine(x2, y1, y2);
}

void Screen::eraseBlock(int16_t y, int firstByte, int bytes) {
    colour_ = kBlack;
    mask_ = 255;
    for (int row = y - 9; row <= y + 9; ++row) {
        for (int b = 0; b < bytes; ++b) paint(static_cast<uint16_t>(kBytesPerRow * row + firstByte + b));
    }
}

void Screen::eraseBlock24(int16_t x, int16_t y) { eraseBlock(y, (x - 8) / 8, 3); }

void Screen::eraseBlock32(int16_t x, int16_t y) { eraseBlock(y, (x - 16) / 8, 4); }

void Screen::eraseCell(uint16_t byteOffset) {
    colour_ = kBlack;
    mask_ = 255;
    paintColumn(byteOffset, 9);
}

}  // namespace zm
