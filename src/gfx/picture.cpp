#include "gfx/picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "gfx/screen.h"

namespace zm {

namespace {

// The paints of a picture whose left edge lies `shift` pixels into its first byte column: in
// the order they reach the screen (row by row, left to right), and as the box they fill.
struct CompiledPaints {
    std::vector<LaidOutPaint> paints;
    std::vector<uint64_t> box;
    uint32_t rows = 0;
    uint32_t bytes = 0;

    LaidOutPicture laidOut() const {
        return {paints.data(), static_cast<uint32_t>(paints.size()), box.data(), rows, bytes};
    }
};

int rowOf(const LaidOutPaint& p) { return static_cast<int>(p.pixel / kScreenWidth); }
int byteOf(const LaidOutPaint& p) { return static_cast<int>(p.pixel % kScreenWidth / 8); }

CompiledPaints compilePaints(const Picture& picture, int shift, char ink) {
    CompiledPaints c;
    const int width = static_cast<int>(picture.width());
    const int bytes = (shift + width + 7) / 8;
    picture.forEachRow([&](int r, std::string_view text) {
        for (int b = 0; b < bytes; ++b) {
            uint8_t mask = 0;
            for (int i = 0; i < 8; ++i) {
                int col = 8 * b + i - shift;
                if (col >= 0 && col < static_cast<int>(text.size()) && text[static_cast<size_t>(col)] == ink) {
                    mask = static_cast<uint8_t>(mask | (0x80 >> i));
                }
            }
            if (mask != 0) c.paints.push_back({static_cast<uint32_t>(r * kScreenWidth + 8 * b), mask});
        }
    });
    for (const LaidOutPaint& p : c.paints) {
        c.rows = std::max(c.rows, static_cast<uint32_t>(rowOf(p) + 1));
        c.bytes = std::max(c.bytes, static_cast<uint32_t>(byteOf(p) + 1));
    }
    c.box.assign(static_cast<size_t>(c.rows) * c.bytes, 0);
    for (const LaidOutPaint& p : c.paints)
        c.box[static_cast<size_t>(rowOf(p)) * c.bytes + static_cast<size_t>(byteOf(p))] =
            screen_detail::kMaskToPixels[p.mask];
    return c;
}

// Every view, alignment and ink drawn so far, found again by a hash of all three. A slot holds
// its key and where its paints are, so that a look-up that finds its picture reads one slot.
class CompiledPictures {
public:
    // The slot stays where it is until the next picture is added.
    const LaidOutPicture& paintsFor(const Picture& picture, int shift, char ink) {
        const Key key = keyOf(picture, shift, ink);
        for (size_t i = hashOf(key);; ++i) {
            const Slot& slot = slots_[i & (slots_.size() - 1)];
            if (!slot.key.art) break;
            if (slot.key == key) return slot.found;
        }
        return add(picture, key);
    }

private:
    struct Key {
        const char* art = nullptr;  // none: the slot is free
        uint32_t column = 0, row = 0, width = 0, height = 0;
        int shift = 0;
        char ink = 0;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        LaidOutPicture found{};
    };
    static Key keyOf(const Picture& p, int shift, char ink) {
        return {p.artData(),
                static_cast<uint32_t>(p.firstColumn()),
                static_cast<uint32_t>(p.firstRow()),
                static_cast<uint32_t>(p.width()),
                static_cast<uint32_t>(p.height()),
                shift,
                ink};
    }
    // The views of one art differ in their first row or column, a few pictures in their height.
    static size_t hashOf(const Key& k) {
        const uint64_t mixed = reinterpret_cast<uintptr_t>(k.art) ^ (uint64_t{k.column} << 40) ^
                               (uint64_t{k.row} << 48) ^ (uint64_t{k.height} << 56) ^
                               (static_cast<uint64_t>(k.shift) << 32) ^
                               (uint64_t{static_cast<unsigned char>(k.ink)} << 24);
        return static_cast<size_t>((mixed * 0x9E3779B97F4A7C15ull) >> 40);
    }
    [[gnu::noinline]] const LaidOutPicture& add(const Picture& picture, const Key& key) {
        if (2 * (kept_.size() + 1) > slots_.size()) grow();
        const CompiledPaints& c =
            *kept_.emplace_back(std::make_unique<CompiledPaints>(compilePaints(picture, key.shift, key.ink)));
        return place({key, c.laidOut()}).found;
    }
    const Slot& place(const Slot& s) {
        for (size_t i = hashOf(s.key);; ++i) {
            Slot& slot = slots_[i & (slots_.size() - 1)];
            if (!slot.key.art) return slot = s;
        }
    }
    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& s : old) {
            if (s.key.art) place(s);
        }
    }

    std::vector<Slot> slots_ = std::vector<Slot>(256);
    std::vector<std::unique_ptr<CompiledPaints>> kept_;
};

CompiledPictures compiledPictures;

// Off the side: only the columns on the screen are painted (no picture of the game goes there).
[[gnu::noinline]] void paintPastTheSides(Screen& screen, const Picture& picture, int x, int y, char ink) {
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
}

// Above or below the surface: paint by paint, the rows above dropped, those below discarded
// by the screen.
[[gnu::noinline]] void paintPastTheEdges(Screen& screen, const LaidOutPicture& paints, int firstByte, int y) {
    for (uint32_t i = 0; i < paints.count; ++i) {
        const LaidOutPaint& step = paints.paints[i];
        const int row = y + rowOf(step);
        if (row < 0) continue;
        screen.paintByte(static_cast<uint16_t>(kBytesPerRow * row + firstByte + byteOf(step)), step.mask);
    }
}

}  // namespace

void paintPicture(Screen& screen, const Picture& picture, int x, int y, char ink) {
    if (picture.width() == 0) return;
    if (x < 0 || x + static_cast<int>(picture.width()) > kScreenWidth) {
        paintPastTheSides(screen, picture, x, y, ink);
        return;
    }
    const int firstByte = x / 8;
    const LaidOutPicture& paints = compiledPictures.paintsFor(picture, x % 8, ink);
    if (paints.count == 0) return;
    if (y >= 0 && y + static_cast<int>(paints.rows) <= kScreenHeight) {
        // Wholly on the surface: no check per paint, and the picture's box marked once.
        screen.paintOnSurface(static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(firstByte) * 8, paints);
        screen.framebuffer().changed.markRows(y, y + static_cast<int>(paints.rows), firstByte,
                                              firstByte + static_cast<int>(paints.bytes));
        return;
    }
    paintPastTheEdges(screen, paints, firstByte, y);
}

}  // namespace zm
