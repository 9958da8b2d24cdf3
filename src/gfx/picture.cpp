#include "gfx/picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/screen.h"

namespace zm {

namespace {

// One byte paint of a picture, relative to the byte column and row of its top-left pixel.
struct PaintStep {
    int row;
    int byte;
    uint8_t mask;
};

// The paints of a picture whose left edge lies `shift` pixels into its first byte column,
// in the order they reach the screen: row by row, left to right.
std::vector<PaintStep> compile(const Picture& picture, int shift, char ink) {
    std::vector<PaintStep> steps;
    const int width = static_cast<int>(picture.width());
    const int bytes = (shift + width + 7) / 8;
    picture.forEachRow([&](int r, std::string_view text) {
        for (int b = 0; b < bytes; ++b) {
            uint8_t mask = 0;
            for (int i = 0; i < 8; ++i) {
                int c = 8 * b + i - shift;
                if (c >= 0 && c < static_cast<int>(text.size()) && text[static_cast<size_t>(c)] == ink) {
                    mask = static_cast<uint8_t>(mask | (0x80 >> i));
                }
            }
            if (mask != 0) steps.push_back({r, b, mask});
        }
    });
    return steps;
}

// The pictures are fixed art, so their paints are worked out once per alignment and ink.
struct CompiledPaints {
    std::vector<PaintStep> steps;
    int rows = 0;   // the steps reach rows 0 .. rows - 1
    int bytes = 0;  // and byte columns 0 .. bytes - 1
};

CompiledPaints compilePaints(const Picture& picture, int shift, char ink) {
    CompiledPaints c{compile(picture, shift, ink)};
    for (const PaintStep& s : c.steps) {
        c.rows = std::max(c.rows, s.row + 1);
        c.bytes = std::max(c.bytes, s.byte + 1);
    }
    return c;
}

struct CompiledPicture {
    Picture picture;
    int shift;
    char ink;
    CompiledPaints paints;
};

const CompiledPaints& paintsFor(const Picture& picture, int shift, char ink) {
    constexpr size_t kBuckets = 256;
    static std::array<std::vector<CompiledPicture>, kBuckets> compiled;
    size_t h = reinterpret_cast<uintptr_t>(picture.artData()) / 8 + picture.width() * 31 + picture.height() * 7 +
               static_cast<size_t>(shift) * 131 + static_cast<unsigned char>(ink);
    std::vector<CompiledPicture>& bucket = compiled[h % kBuckets];
    for (const CompiledPicture& c : bucket) {
        if (c.shift == shift && c.ink == ink && c.picture.sameView(picture)) return c.paints;
    }
    bucket.push_back({picture, shift, ink, compilePaints(picture, shift, ink)});
    return bucket.back().paints;
}

}  // namespace

void paintPicture(Screen& screen, const Picture& picture, int x, int y, char ink) {
    if (picture.width() == 0) return;
    if (x < 0 || x + static_cast<int>(picture.width()) > kScreenWidth) {
        // Off the side: paint only the columns on the screen (no picture of the game goes there).
        const int width = static_cast<int>(picture.width());
        const int firstByte = (x < 0 ? 0 : x) / 8;
        const int lastByte = (x + width - 1) / 8;
        picture.forEachRow([&](int r, std::string_view text) {
            const int row = y + r;
            if (row < 0) return;
            for (int b = firstByte; b <= lastByte && b < kBytesPerRow; ++b) {
                uint8_t mask = 0;
                for (int i = 0; i < 8; ++i) {
                    int c = 8 * b + i - x;
                    if (c >= 0 && c < static_cast<int>(text.size()) && text[static_cast<size_t>(c)] == ink) {
                        mask = static_cast<uint8_t>(mask | (0x80 >> i));
                    }
                }
                if (mask != 0) screen.paintByte(static_cast<uint16_t>(kBytesPerRow * row + b), mask);
            }
        });
        return;
    }
    const int firstByte = x / 8;
    const CompiledPaints& paints = paintsFor(picture, x % 8, ink);
    if (paints.steps.empty()) return;
    if (y >= 0 && y + paints.rows <= kScreenHeight) {
        // Wholly on the surface: no check per paint, and the picture's box marked once.
        for (const PaintStep& step : paints.steps)
            screen.paintUnchecked(y + step.row, firstByte + step.byte, step.mask);
        ChangedRows& changed = screen.framebuffer().changed;
        for (int r = 0; r < paints.rows; ++r) changed.mark(y + r, firstByte, firstByte + paints.bytes);
        return;
    }
    for (const PaintStep& step : paints.steps) {
        const int row = y + step.row;
        if (row < 0) continue;
        screen.paintByte(static_cast<uint16_t>(kBytesPerRow * row + firstByte + step.byte), step.mask);
    }
}

}  // namespace zm
