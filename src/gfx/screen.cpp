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
}  // namespace

void Screen::inkPlanes(uint8_t* pixels) {
    // With all four planes enabled (the only setting the game uses) a pixel takes the colour;
    // with fewer, only the enabled planes' bits change.
    for (int i = 0; i < 8; ++i) {
        if (mask_ & (0x80 >> i)) pixels[i] = static_cast<uint8_t>((pixels[i] & ~planes_) | (colour_ & planes_));
    }
}

void Screen::discard(uint32_t byteOffset) {
    if (byteOffset >= kDiscardedRowsEnd) ++stray_;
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
        const auto offset = static_cast<uint16_t>(kBytesPerRow * row + firstByte);
        // A row wholly on the surface is one fill; one that leaves it goes byte by byte, as a
        // paint there is discarded (and counted when it is past the last rows).
        if (planes_ == 15 && row >= 0 && row < kScreenHeight && firstByte >= 0 && firstByte + bytes <= kBytesPerRow &&
            offset == kBytesPerRow * row + firstByte) {
            std::memset(&fb_.pixels[static_cast<size_t>(offset) * 8], kBlack, static_cast<size_t>(bytes) * 8);
            fb_.changed.mark(row, firstByte, firstByte + bytes);
            ++fb_.generation;
            continue;
        }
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
