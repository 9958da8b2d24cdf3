/*
 * Compares a new frame with the one on the canvas, along one of two paths. Plain graphics frames
 * are compared as colour indices and converted only where they differ; other frames are rendered
 * whole and compared as RGBA. Both paths leave shownRgba_ equal to what the canvas shows, which
 * lets one follow the other. The stored indices match it only while indicesValid_ is set.
 */
#include "platform/web/canvas_frames.h"

#include <algorithm>
#include <cstring>

namespace zm {

namespace {

// Where a frame differs from the one shown: one rectangle per band of text rows, so a blinking
// cursor costs one cell and a tick of play the bands its figures crossed.
template <typename Pixel>
void collectChanges(const Pixel* now, const Pixel* before, std::vector<browser::Rect>& out) {
    // With 350 rows this makes 25 bands; the min below covers a height that 14 does not divide.
    constexpr int kBand = 14;
    for (int top = 0; top < kScreenHeight; top += kBand) {
        const int bottom = std::min(top + kBand, kScreenHeight);
        // Start values that describe an empty span: a band without changes keeps left above right
        // and adds no rectangle.
        int left = kScreenWidth, right = 0;
        for (int y = top; y < bottom; ++y) {
            const Pixel* a = now + static_cast<size_t>(y) * kScreenWidth;
            const Pixel* b = before + static_cast<size_t>(y) * kScreenWidth;
            if (std::memcmp(a, b, kScreenWidth * sizeof(Pixel)) == 0) continue;
            // The scans stop at the edges found so far, so a row can only widen the span. If one
            // row differs at 10 to 19 and the next at 5 to 7, left goes from 10 to 5 and right
            // stays 20.
            int x = 0;
            while (x < left && a[x] == b[x]) ++x;
            left = std::min(left, x);
            int end = kScreenWidth;
            while (end > right && a[end - 1] == b[end - 1]) --end;
            right = std::max(right, end);
        }
        if (left < right) out.push_back({left, top, right - left, bottom - top});
    }
}

}  // namespace

void CanvasFrames::show(const Platform& platform, bool cursorLit, const WindowLayer& layer, int64_t nowNs) {
    changes_.clear();
    const bool layerNow = layer.showsAt(nowNs);
    // The first frame after the layer closes also takes the other path, because the canvas still
    // shows the layer and the indices know nothing of it.
    if (platform.inGraphicsMode() && !layerNow && !layerShown_) {
        const auto& pixels = platform.framebuffer().pixels;
        if (indicesValid_) {
            collectChanges(pixels.data(), shownIndices_.data(), changes_);
        } else {
            // The stored indices are stale after a text or layer frame, so the whole screen is
            // converted once.
            changes_.push_back({0, 0, kScreenWidth, kScreenHeight});
        }
        for (const browser::Rect& r : changes_) {
            for (int y = r.y; y < r.y + r.height; ++y) {
                const size_t row = static_cast<size_t>(y) * kScreenWidth;
                for (int x = r.x; x < r.x + r.width; ++x) {
                    const Rgb& c = kStandardPalette[pixels[row + x] & 15];
                    // On a little-endian machine this puts red, green, blue and an opaque alpha in
                    // memory in that order, as the canvas expects.
                    shownRgba_[row + x] = uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16 | 0xFF000000u;
                }
            }
        }
        shownIndices_ = pixels;
        indicesValid_ = true;
    } else {
        renderDisplay(platform, cursorLit, frame_);
        if (layerNow) layer.drawOver(frame_, nowNs);
        const uint8_t* in = frame_.rgb.data();
        for (size_t i = 0, n = drawn_.size(); i < n; ++i, in += 3) {
            drawn_[i] = uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | 0xFF000000u;
        }
        collectChanges(drawn_.data(), shownRgba_.data(), changes_);
        // Swapping avoids a copy. drawn_ now holds the older frame, which the loop above
        // overwrites completely next time.
        drawn_.swap(shownRgba_);
        indicesValid_ = false;
    }
    layerShown_ = layerNow;
    // An unchanged frame costs no call into the page.
    if (!changes_.empty()) browser::present(reinterpret_cast<const uint8_t*>(shownRgba_.data()), changes_);
}

}  // namespace zm
