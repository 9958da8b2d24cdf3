#pragma once
// The picture scaled on the CPU, part by part: a change of a few source pixels redraws only
// the window pixels that show them. Used where the GPU is slower than the processor (a
// software GL), and for the screenshots as seen. Plain code, no SDL, so it can be tested.
#include <cstdint>
#include <vector>

#include "platform/display/frame_renderer.h"
#include "platform/display/scale_filter.h"

namespace zm {

// Where the 8-bit channels sit in a 32-bit pixel, and the bits always set (alpha).
struct PixelPacking {
    int redShift = 16, greenShift = 8, blueShift = 0;
    uint32_t fixedBits = 0;
};

class SoftScaler {
public:
    // The 640 x 350 picture is shown at width x height; crt adds scanlines and a soft glow.
    void resize(int width, int height, Scaler scaler, bool crt);
    int width() const { return static_cast<int>(columns_.size()); }
    int height() const { return static_cast<int>(rows_.size()); }

    // The part of the shown picture that depends on the source pixels in source.
    Box touchedBy(const Box& source) const;
    // Draws part of the shown picture from frame. out: the picture's top-left pixel; pitch in pixels.
    void draw(const RgbImage& frame, const Box& part, uint32_t* out, int pitch, const PixelPacking& packing);

private:
    // The line slot holding sourceRow filtered across x0 .. x1; a new one never replaces keep.
    int filteredRow(const RgbImage& frame, int sourceRow, int x0, int x1, int keep);
    void finishRow(int y, const uint8_t* rgb, int x0, int x1, uint32_t* out, const PixelPacking& packing);

    std::vector<Tap> columns_, rows_;
    bool crt_ = false;
    std::vector<int> brightness_;  // per shown row, in 1/256, with crt
    // Two source rows filtered across, for the part being drawn.
    std::vector<uint8_t> lines_[2];
    int lineRows_[2] = {-1, -1};
    std::vector<uint8_t> mixed_;
};

// The whole frame as seen at width x height, for a screenshot.
RgbImage scaledImage(const RgbImage& frame, int width, int height, Scaler scaler);

}  // namespace zm
