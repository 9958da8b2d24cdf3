#pragma once
// Where the 640 x 350 image goes in a window: the old monitor's 4:3 shape (both screens
// filled the same glass) or square pixels, optionally whole multiples only, centred with
// black bars around it. Plain arithmetic, kept apart from SDL so it can be tested.
namespace zm {

struct ImagePlacement {
    int x = 0, y = 0, width = 0, height = 0;
};

// outWidth x outHeight: the drawable size of the window in pixels.
ImagePlacement placeImage(int outWidth, int outHeight, bool squarePixels, bool integerScaling);

struct WindowSize {
    int width = 0, height = 0;
};

// The window's size at a scale: a multiple of 640 x 480, or of 640 x 350 with square pixels;
// with integer scaling the whole-multiple image of that scale.
WindowSize defaultWindowSize(int scale, bool squarePixels, bool integerScaling);

}  // namespace zm
