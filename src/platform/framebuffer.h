#pragma once
// The 640 x 350 graphics surface as the display holds it: one colour index 0..15 per pixel.
// The game paints it through gfx::Screen; the platforms present it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zm {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;

struct Framebuffer {
    std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
    // Raised by every change; the presenters show a frame only when it moved on.
    uint64_t generation = 0;

    void clear() {
        pixels.fill(0);
        ++generation;
    }
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kScreenWidth + x]; }
};

}  // namespace zm
