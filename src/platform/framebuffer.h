#pragma once
// The 640 x 350 graphics surface as the display holds it: one colour index 0..15 per pixel.
// The game paints it through gfx::Screen; the platforms present it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace zm {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;
inline constexpr int kByteColumns = kScreenWidth / 8;

// The parts of the surface changed since the window last took them: per row, a span of byte
// columns (8 pixels each), so a frame converts and sends only those and compares nothing.
struct ChangedRows {
    std::array<uint8_t, kScreenHeight> first{};  // first changed byte column; first >= end: none
    std::array<uint8_t, kScreenHeight> end{};
    int top = kScreenHeight, bottom = 0;  // the rows top .. bottom - 1 may hold changes

    void mark(int y, int firstByte, int endByte) {
        auto& f = first[static_cast<size_t>(y)];
        auto& e = end[static_cast<size_t>(y)];
        if (f >= e) {
            f = static_cast<uint8_t>(firstByte);
            e = static_cast<uint8_t>(endByte);
        } else {
            f = std::min(f, static_cast<uint8_t>(firstByte));
            e = std::max(e, static_cast<uint8_t>(endByte));
        }
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
    }
    void markAll() {
        first.fill(0);
        end.fill(kByteColumns);
        top = 0;
        bottom = kScreenHeight;
    }
    void reset() {
        first.fill(0);
        end.fill(0);
        top = kScreenHeight;
        bottom = 0;
    }
};

struct Framebuffer {
    std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
    // Raised by every change; the presenters show a frame only when it moved on.
    uint64_t generation = 0;
    ChangedRows changed;

    void clear() {
        pixels.fill(0);
        ++generation;
        changed.markAll();
    }
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kScreenWidth + x]; }
};

}  // namespace zm
