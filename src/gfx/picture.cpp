#include "gfx/picture.h"

#include <cstdint>
#include <string_view>

#include "gfx/screen.h"

namespace zm {

void paintPicture(Screen& screen, const Picture& picture, int x, int y, char ink) {
    const int width = static_cast<int>(picture.width());
    if (width == 0) return;
    const int firstByte = (x < 0 ? 0 : x) / 8;
    const int lastByte = (x + width - 1) / 8;
    picture.forEachRow([&](int r, std::string_view text) {
        const int row = y + r;
        if (row < 0) return;
        for (int b = firstByte; b <= lastByte && b < kBytesPerRow; ++b) {
            uint8_t mask = 0;
            int c0 = 8 * b - x;
            for (int i = 0; i < 8; ++i) {
                int c = c0 + i;
                if (c >= 0 && c < static_cast<int>(text.size()) && text[static_cast<size_t>(c)] == ink) {
                    mask = static_cast<uint8_t>(mask | (0x80 >> i));
                }
            }
            if (mask != 0) screen.paintByte(static_cast<uint16_t>(kBytesPerRow * row + b), mask);
        }
    });
}

}  // namespace zm
