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

namespace {

// The box row by row, `Bytes` byte columns each: with the whole width known, a row is a few
// independent words, which is all the work there is.
template <int Bytes>
void paintBox(uint8_t* pixels, const uint64_t* box, uint32_t rows, uint64_t fill) {
    for (uint32_t r = 0; r < rows; ++r, pixels += kScreenWidth, box += Bytes) {
        for (int b = 0; b < Bytes; ++b) {
            uint64_t now;
            std::memcpy(&now, pixels + 8 * b, 8);
            now = (now & ~box[b]) | (fill & box[b]);
            std::memcpy(pixels + 8 * b, &now, 8);
        }
    }
}

}  // namespace

void Screen::paintOnSurface(size_t origin, const LaidOutPicture& picture) {
    if (picture.count == 0) return;
    // The surface, the colour and the planes are read once: the pixels are bytes, and a store
    // to them could otherwise be taken to change the screen's own state. A byte column that
    // the picture leaves alone is written back as it was.
    uint8_t* const base = fb_.pixels.data() + origin;
    if (planes_ == 15) [[likely]] {
        const uint64_t fill = screen_detail::kEachByte * colour_;
        switch (picture.bytes) {
            case 1: paintBox<1>(base, picture.box, picture.rows, fill); break;
            case 2: paintBox<2>(base, picture.box, picture.rows, fill); break;
            case 3: paintBox<3>(base, picture.box, picture.rows, fill); break;
            case 4: paintBox<4>(base, picture.box, picture.rows, fill); break;
            default:
                for (uint32_t r = 0; r < picture.rows; ++r) {
                    uint8_t* pixels = base + static_cast<size_t>(r) * kScreenWidth;
                    const uint64_t* box = picture.box + static_cast<size_t>(r) * picture.bytes;
                    for (uint32_t b = 0; b < picture.bytes; ++b) {
                        uint64_t now;
                        std::memcpy(&now, pixels + 8 * b, 8);
                        now = (now & ~box[b]) | (fill & box[b]);
                        std::memcpy(pixels + 8 * b, &now, 8);
                    }
                }
        }
    } else {
        for (uint32_t i = 0; i < picture.count; ++i) {
            mask_ = picture.paints[i].mask;
            inkPlanes(base + picture.paints[i].pixel);
        }
    }
    mask_ = picture.paints[picture.count - 1].mask;
    fb_.generation += picture.count;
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
    if (rows == 0) return;
    if (planes_ != 15 || byteOffset + (rows - 1u) * kBytesPerRow >= kVisibleBytes) {
        for (uint32_t r = 0; r < rows; ++r) paint(byteOffset + r * kBytesPerRow);
        return;
    }
    // Wholly on the surface: one pass down the column, marked once.
    if (mask_ == 0) return;
    const uint64_t select = screen_detail::kMaskToPixels[mask_];
    const uint64_t fill = screen_detail::kEachByte * colour_ & select;
    uint8_t* pixels = fb_.pixels.data() + static_cast<size_t>(byteOffset) * 8;
    for (uint32_t r = 0; r < rows; ++r, pixels += kScreenWidth) {
        uint64_t now;
        std::memcpy(&now, pixels, 8);
        now = (now & ~select) | fill;
        std::memcpy(pixels, &now, 8);
    }
    const int y = byteOffset / kBytesPerRow;
    const int b = byteOffset % kBytesPerRow;
    fb_.changed.markRows(y, y + rows, b, b + 1);
    fb_.generation += rows;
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

template <int Bytes>
void Screen::eraseBlock(int16_t y, int firstByte) {
    colour_ = kBlack;
    mask_ = 255;
    constexpr int kReach = 9;  // rows above and below y
    const int top = y - kReach, bottom = y + kReach + 1;
    if (planes_ == 15 && top >= 0 && bottom <= kScreenHeight && firstByte >= 0 && firstByte + Bytes <= kBytesPerRow) {
        // Wholly on the surface: one fill per row, the block marked once.
        uint8_t* pixels = fb_.pixels.data() + (static_cast<size_t>(top) * kBytesPerRow + firstByte) * 8;
        for (int row = top; row < bottom; ++row, pixels += kScreenWidth) std::memset(pixels, kBlack, Bytes * 8);
        fb_.changed.markRows(top, bottom, firstByte, firstByte + Bytes);
        fb_.generation += bottom - top;
        return;
    }
    for (int row = top; row < bottom; ++row) {
        const auto offset = static_cast<uint16_t>(kBytesPerRow * row + firstByte);
        // A row wholly on the surface is one fill; one that leaves it goes byte by byte, as a
        // paint there is discarded (and counted when it is past the last rows).
        if (planes_ == 15 && row >= 0 && row < kScreenHeight && firstByte >= 0 && firstByte + Bytes <= kBytesPerRow &&
            offset == kBytesPerRow * row + firstByte) {
            std::memset(&fb_.pixels[static_cast<size_t>(offset) * 8], kBlack, Bytes * 8);
            fb_.changed.mark(row, firstByte, firstByte + Bytes);
            ++fb_.generation;
            continue;
        }
        for (int b = 0; b < Bytes; ++b) paint(static_cast<uint16_t>(kBytesPerRow * row + firstByte + b));
    }
}

void Screen::eraseBlock24(int16_t x, int16_t y) { eraseBlock<3>(y, (x - 8) / 8); }

void Screen::eraseBlock32(int16_t x, int16_t y) { eraseBlock<4>(y, (x - 16) / 8); }

void Screen::eraseCell(uint16_t byteOffset) {
    colour_ = kBlack;
    mask_ = 255;
    paintColumn(byteOffset, 9);
}

}  // namespace zm
