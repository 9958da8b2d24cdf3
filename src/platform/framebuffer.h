#pragma once
// The 640 x 350 graphics surface as the display holds it: one colour index 0..15 per pixel.
// The game paints it through gfx::Screen; the platforms present it.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/changed_spans.h"

namespace zm {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;

using ChangedRows = ChangedSpans<kScreenHeight, kScreenWidth / 8>;

struct Framebuffer {
    std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
    // Raised by every change; the presenters show a frame only when it moved on.
    uint64_t generation = 0;
    ChangedRows changed;  // the byte columns changed since the window took them

    void clear() {
        pixels.fill(0);
        ++generation;
        changed.markAll();
    }
    // The pixels offset .. offset + count - 1 (row by row) were written.
    void markPixels(size_t offset, size_t count) {
        if (count == 0) return;
        const auto y0 = static_cast<int>(offset / kScreenWidth),
                   y1 = static_cast<int>((offset + count - 1) / kScreenWidth);
        const auto x0 = static_cast<int>(offset % kScreenWidth),
                   x1 = static_cast<int>((offset + count - 1) % kScreenWidth);
        if (y0 == y1) {
            changed.mark(y0, x0 / 8, x1 / 8 + 1);
            return;
        }
        for (int y = y0; y <= y1; ++y) changed.mark(y, 0, kScreenWidth / 8);
    }
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kScreenWidth + x]; }
};

}  // namespace zm
