#include "platform/sdl/image_placement.h"

#include <algorithm>
#include <cmath>

#include "platform/framebuffer.h"

namespace zm {

namespace {

// The height of the 4:3 picture whose width is 640.
constexpr int kMonitorHeight = 480;
// A whole-multiple image keeps the 4:3 shape well when its width to height is within this
// share of 4:3 (two columns by three rows, 1280 x 1050, is 9 % off).
constexpr double kShapeTolerance = 0.10;
// A window fits comfortably when it leaves this share of the usable area for its frame.
constexpr int kComfortPercent = 90;
constexpr WindowSize kUnknownDisplayRoom = {1280, 960};
constexpr WindowSize kSmallestWindow = {320, 240};

struct Multiple {
    int columns = 0, rows = 0;  // window pixels per image pixel, across and down
};

// For rows per image row: the columns per image column nearest to the shape.
Multiple multipleForRows(int rows, bool squarePixels) {
    if (squarePixels) return {rows, rows};
    // columns * 640 / (rows * 350) nearest to 4 / 3
    int columns = std::max(1, (rows * kScreenHeight * 4 * 2 + 3 * kScreenWidth) / (2 * 3 * kScreenWidth));
    return {columns, rows};
}

bool keepsShape(Multiple m, bool squarePixels) {
    if (squarePixels) return true;
    double aspect = double(m.columns * kScreenWidth) / double(m.rows * kScreenHeight);
    return std::abs(aspect / (4.0 / 3.0) - 1.0) <= kShapeTolerance;
}

// The largest whole multiple that fits in width x height and keeps the shape, if any.
Multiple largestMultiple(int width, int height, bool squarePixels) {
    Multiple best;
    for (int rows = 1; rows * kScreenHeight <= height; ++rows) {
        Multiple m = multipleForRows(rows, squarePixels);
        if (m.columns * kScreenWidth <= width && keepsShape(m, squarePixels)) best = m;
    }
    return best;
}

int shapeHeight(bool squarePixels) { return squarePixels ? kScreenHeight : kMonitorHeight; }

ImagePlacement centred(int outWidth, int outHeight, int width, int height) {
    return {(outWidth - width) / 2, (outHeight - height) / 2, width, height};
}

// The largest image of the shape in width x height.
WindowSize fit(int width, int height, bool squarePixels) {
    long long w = width, h = height, aw = kScreenWidth, ah = shapeHeight(squarePixels);
    if (w * ah <= h * aw) {
        h = w * ah / aw;
    } else {
        w = h * aw / ah;
    }
    return {static_cast<int>(std::max(1LL, w)), static_cast<int>(std::max(1LL, h))};
}

// A window of the shape for the room, as wide as makes its height exact: a multiple of 4 for
// 4:3, of 64 for 640:350.
WindowSize fitWindow(WindowSize room, bool squarePixels) {
    WindowSize s = fit(room.width, room.height, squarePixels);
    const int step = squarePixels ? 64 : 4;
    int width = std::max(kSmallestWindow.width, s.width / step * step);
    return {width, static_cast<int>(static_cast<long long>(width) * shapeHeight(squarePixels) / kScreenWidth)};
}

WindowSize sizeOf(Multiple m) { return {m.columns * kScreenWidth, m.rows * kScreenHeight}; }

bool fitsIn(WindowSize s, WindowSize room) { return s.width <= room.width && s.height <= room.height; }

}  // namespace

ImagePlacement placeImage(int outWidth, int outHeight, bool squarePixels, bool integerScaling) {
    outWidth = std::max(1, outWidth);
    outHeight = std::max(1, outHeight);
    if (integerScaling) {
        Multiple m = largestMultiple(outWidth, outHeight, squarePixels);
        if (m.rows > 0) {
            WindowSize s = sizeOf(m);
            return centred(outWidth, outHeight, s.width, s.height);
        }
    }
    WindowSize s = fit(outWidth, outHeight, squarePixels);
    return centred(outWidth, outHeight, s.width, s.height);
}

WindowChoice chooseWindowSize(int scale, bool squarePixels, bool integerScaling, WindowSize usable) {
    WindowSize room = kUnknownDisplayRoom;
    if (usable.width > 0 && usable.height > 0) {
        room = {std::max(kSmallestWindow.width, usable.width * kComfortPercent / 100),
                std::max(kSmallestWindow.height, usable.height * kComfortPercent / 100)};
    }
    // The largest that fits: whole multiples first when they are asked for.
    auto largest = [&] {
        Multiple m = integerScaling ? largestMultiple(room.width, room.height, squarePixels) : Multiple{};
        return m.rows > 0 ? sizeOf(m) : fitWindow(room, squarePixels);
    };
    if (scale <= 0) return {largest(), false};

    WindowSize wanted = {scale * kScreenWidth, scale * shapeHeight(squarePixels)};
    if (integerScaling) {
        int rows = squarePixels ? scale : (scale * kMonitorHeight * 2 + kScreenHeight) / (2 * kScreenHeight);
        Multiple m = multipleForRows(rows, squarePixels);
        if (keepsShape(m, squarePixels)) wanted = sizeOf(m);
    }
    if (fitsIn(wanted, room)) return {wanted, false};
    return {largest(), true};
}

}  // namespace zm
