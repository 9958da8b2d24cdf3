// Stand-in: replaced by the real implementation.
#include "platform/frame_renderer.h"

#include "platform/platform.h"

namespace zm {
const std::array<Rgb, 16> kStandardPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

void renderDisplay(const Platform& platform, bool, RgbImage& out) {
    out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    if (!platform.inGraphicsMode()) return;
    const auto& px = platform.framebuffer().pixels;
    for (size_t i = 0; i < px.size(); ++i) {
        const Rgb& c = kStandardPalette[px[i] & 15];
        out.rgb[i * 3] = c.r;
        out.rgb[i * 3 + 1] = c.g;
        out.rgb[i * 3 + 2] = c.b;
    }
}
}  // namespace zm
