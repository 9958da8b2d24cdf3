/*
 * Scales the RGB picture to 32-bit window pixels on the CPU, with an optional scanline look.
 * resize prepares the taps of both axes and the row buffers, and must come before touchedBy and
 * draw, which rely on them. For each window row draw filters one or two source rows across, blends
 * them down, and has finishRow add the scanlines and pack the colours. touchedBy tells which
 * window box a changed source box affects, in the form draw takes as its part.
 */
#include "platform/display/soft_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/framebuffer.h"

namespace zm {

namespace {

// The period look: the gap between two scanlines is this much darker at its darkest, and the
// light of the line beside it glows into it by this share.
constexpr double kScanlineDepth = 0.5;
constexpr int kGlowShare = 200;  // in 1/256

// Adding half of 256 rounds to nearest. With a 100, b 200 and weight 64: 19200 + 12800 + 128 =
// 32128, shifted to 125. The sum stays below 65536, so the result fits a byte.
inline uint8_t mix(uint8_t a, uint8_t b, int weight) {
    return static_cast<uint8_t>((a * (kTapOne - weight) + b * weight + kTapOne / 2) >> 8);
}

}  // namespace

void SoftScaler::resize(int width, int height, Scaler scaler, bool crt) {
    columns_ = scaleTaps(kScreenWidth, width, scaler);
    rows_ = scaleTaps(kScreenHeight, height, scaler);
    crt_ = crt;
    // kTapOne is full brightness, which every row keeps without crt.
    brightness_.assign(static_cast<size_t>(std::max(0, height)), kTapOne);
    if (crt) {
        for (int y = 0; y < height; ++y) {
            // Where the row falls within its source row: bright in the middle, dark at the edges.
            double v = (y + 0.5) * kScreenHeight / height;
            double edge = 2.0 * (v - std::floor(v)) - 1.0;
            // edge runs from -1 to 1 across a source row, with 0 in its middle. At height 1050
            // each source row covers three window rows with edge -2/3, 0 and 2/3, giving
            // brightness 199, 256 and 199. At height 350 each window row falls on a middle, so
            // none is darkened.
            brightness_[static_cast<size_t>(y)] =
                static_cast<int>(std::lround(kTapOne * (1.0 - kScanlineDepth * edge * edge)));
        }
    }
    for (auto& line : lines_) line.assign(static_cast<size_t>(std::max(0, width)) * 3, 0);
    mixed_.assign(static_cast<size_t>(std::max(0, width)) * 3, 0);
    // -1 matches no source row, so both buffers count as empty.
    lineRows_[0] = lineRows_[1] = -1;
}

Box SoftScaler::touchedBy(const Box& source) const {
    // A shown pixel depends on the source pixels of its tap; the taps only move forward.
    auto range = [](const std::vector<Tap>& taps, int s0, int s1, int spread) {
        // Binary search works because the taps never step back. The range starts at the first tap
        // whose second pixel reaches s0, so a blend of pixels 9 and 10 counts when pixel 10
        // changed.
        auto begin = std::partition_point(taps.begin(), taps.end(), [s0](const Tap& t) { return t.second < s0; });
        auto end = std::partition_point(begin, taps.end(), [s1](const Tap& t) { return t.first < s1; });
        int b = static_cast<int>(begin - taps.begin()) - spread;
        int e = static_cast<int>(end - taps.begin()) + spread;
        return std::pair{std::max(0, b), std::min(static_cast<int>(taps.size()), e)};
    };
    // At width 1280 source columns 10 up to 12 are shown on 20 up to 24; with crt this widens to
    // 19 up to 25.
    auto [x0, x1] = range(columns_, source.x0, source.x1, crt_ ? 1 : 0);  // the glow reaches one pixel aside
    auto [y0, y1] = range(rows_, source.y0, source.y1, 0);
    return {x0, y0, x1, y1};
}

// Filters one source row across into one of two buffers and returns its slot. keep names the slot
// the caller is still reading, or is -1 when either may go.
int SoftScaler::filteredRow(const RgbImage& frame, int sourceRow, int x0, int x1, int keep) {
    for (int s = 0; s < 2; ++s) {
        // Neighbouring window rows mostly need the same source rows, so a filtered one is reused.
        // This holds only for the same frame and the same x0 to x1, which draw ensures by emptying
        // the buffers first.
        if (lineRows_[s] == sourceRow) return s;
    }
    // Without a slot to keep, the smaller row number goes, as drawing moves downwards. With rows 4
    // and 5 held and 5 and 6 wanted, 5 is found and 6 replaces 4.
    const int slot = keep == 0 ? 1 : keep == 1 ? 0 : (lineRows_[0] < lineRows_[1] ? 0 : 1);
    lineRows_[slot] = sourceRow;
    uint8_t* line = lines_[slot].data();
    const uint8_t* src = frame.rgb.data() + static_cast<size_t>(sourceRow) * static_cast<size_t>(frame.width) * 3;
    for (int x = x0; x < x1; ++x) {
        const Tap& t = columns_[static_cast<size_t>(x)];
        const uint8_t* a = src + t.first * 3;
        uint8_t* o = line + static_cast<size_t>(x) * 3;
        if (t.weight == 0) {
            o[0] = a[0];
            o[1] = a[1];
            o[2] = a[2];
        } else {
            const uint8_t* b = src + t.second * 3;
            o[0] = mix(a[0], b[0], t.weight);
            o[1] = mix(a[1], b[1], t.weight);
            o[2] = mix(a[2], b[2], t.weight);
        }
    }
    return slot;
}

void SoftScaler::finishRow(int y, const uint8_t* rgb, int x0, int x1, uint32_t* out, const PixelPacking& p) {
    const int bright = brightness_[static_cast<size_t>(y)];
    // The glow repeats the edge pixel at the window's sides instead of reading past the row.
    const int last = width() - 1;
    for (int x = x0; x < x1; ++x) {
        const uint8_t* c = rgb + static_cast<size_t>(x) * 3;
        uint32_t r = c[0], g = c[1], b = c[2];
        if (crt_) {
            // The row's own light at its scanline's brightness, and its blurred neighbourhood
            // glowing into the dark part.
            const uint8_t* l = rgb + static_cast<size_t>(std::max(0, x - 1)) * 3;
            const uint8_t* n = rgb + static_cast<size_t>(std::min(last, x + 1)) * 3;
            auto lit = [&](int i) {
                // The neighbourhood is weighted 1, 2, 1. For an even 200 at brightness 199 the
                // glow is 156, and the result (200 * 199 + 156 * 57) >> 8 is 190, where the
                // scanline alone would give 155. At full brightness the glow adds nothing.
                int glow = (l[i] + 2 * c[i] + n[i]) * kGlowShare / (4 * kTapOne);
                return static_cast<uint32_t>((c[i] * bright + glow * (kTapOne - bright)) >> 8);
            };
            r = lit(0);
            g = lit(1);
            b = lit(2);
        }
        out[x] = r << p.redShift | g << p.greenShift | b << p.blueShift | p.fixedBits;
    }
}

// pitch counts pixels, not bytes, and out is the window's top left corner, not the part's.
void SoftScaler::draw(const RgbImage& frame, const Box& part, uint32_t* out, int pitch, const PixelPacking& packing) {
    if (part.empty()) return;
    // The frame or the column range may differ from the last call, so no filtered row may be
    // carried over.
    lineRows_[0] = lineRows_[1] = -1;
    // With crt the glow reads one pixel beyond the part on each side.
    const int fx0 = crt_ ? std::max(0, part.x0 - 1) : part.x0;
    const int fx1 = crt_ ? std::min(width(), part.x1 + 1) : part.x1;
    const Tap* previous = nullptr;
    for (int y = part.y0; y < part.y1; ++y) {
        const Tap& t = rows_[static_cast<size_t>(y)];
        uint32_t* row = out + static_cast<ptrdiff_t>(y) * pitch;
        // previous is set only within this call, so the row above is already drawn across the same
        // columns. With crt the copy would be wrong, as equal taps can have different brightness.
        if (previous && *previous == t && !crt_) {
            // A source row shown on several window rows: copy the one just drawn.
            std::memcpy(row + part.x0, row - pitch + part.x0, static_cast<size_t>(part.x1 - part.x0) * 4);
            continue;
        }
        previous = &t;
        const int first = filteredRow(frame, t.first, fx0, fx1, -1);
        const uint8_t* a = lines_[first].data();
        const uint8_t* rgb = a;
        if (t.weight != 0) {
            // Passing first as the slot to keep stops this call from overwriting the row that a
            // points to.
            const uint8_t* b = lines_[filteredRow(frame, t.second, fx0, fx1, first)].data();
            for (int i = fx0 * 3; i < fx1 * 3; ++i) mixed_[static_cast<size_t>(i)] = mix(a[i], b[i], t.weight);
            rgb = mixed_.data();
        }
        finishRow(y, rgb, part.x0, part.x1, row, packing);
    }
}

// Runs the scaler once over the whole picture, without scanlines. The loop at the end takes red
// from bit 16, green from bit 8 and blue from bit 0, so it depends on the default PixelPacking
// placing them there.
RgbImage scaledImage(const RgbImage& frame, int width, int height, Scaler scaler) {
    SoftScaler soft;
    soft.resize(width, height, scaler, false);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    PixelPacking packing;
    soft.draw(frame, {0, 0, width, height}, pixels.data(), width, packing);
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        image.rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
        image.rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        image.rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
    }
    return image;
}

}  // namespace zm
