#include "platform/sdl/image_placement.h"

#include <algorithm>

#include "platform/framebuffer.h"

namespace zm {

namespace {

// The height of the 4:3 picture whose width is 640.
constexpr int kMonitorHeight = 480;

// Rows per image row for a whole multiple of the width that keeps the 4:3 shape best.
int integerRowsFor(int widthMultiple) {
    return std::max(1, (widthMultiple * kMonitorHeight * 2 + kScreenHeight) / (2 * kScreenHeight));
}

ImagePlacement centred(int outWidth, int outHeight, int width, int height) {
    return {(outWidth - width) / 2, (outHeight - height) / 2, width, height};
}

ImagePlacement fit(int outWidth, int outHeight, int aspectWidth, int aspectHeight) {
    long long w = outWidth, h = outHeight;
    if (w * aspectHeight <= h * aspectWidth) {
        h = w * aspectHeight / aspectWidth;
    } else {
        w = h * aspectWidth / aspectHeight;
    }
    return centred(outWidth, outHeight, static_cast<int>(std::max(1LL, w)), static_cast<int>(std::max(1LL, h)));
}

}  // namespace

ImagePlacement placeImage(int outWidth, int outHeight, bool squarePixels, bool integerScaling) {
    outWidth = std::max(1, outWidth);
    outHeight = std::max(1, outHeight);
    if (integerScaling) {
        int best = 0;
        for (int k = 1; k * kScreenWidth <= outWidth; ++k) {
            int rows = squarePixels ? k : integerRowsFor(k);
            if (rows * kScreenHeight <= outHeight) best = k;
        }
        if (best > 0) {
            int rows = squarePixels ? best : integerRowsFor(best);
            return centred(outWidth, outHeight, best * kScreenWidth, rows * kScreenHeight);
        }
        // Smaller than the image itself: shrink it as without integer scaling.
    }
    return squarePixels ? fit(outWidth, outHeight, kScreenWidth, kScreenHeight)
                        : fit(outWidth, outHeight, kScreenWidth, kMonitorHeight);
}

WindowSize defaultWindowSize(int scale, bool squarePixels, bool integerScaling) {
    scale = std::max(1, scale);
    if (squarePixels) return {scale * kScreenWidth, scale * kScreenHeight};
    if (integerScaling) return {scale * kScreenWidth, integerRowsFor(scale) * kScreenHeight};
    return {scale * kScreenWidth, scale * kMonitorHeight};
}

}  // namespace zm
