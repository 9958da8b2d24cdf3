#pragma once
// Where the 640 x 350 image goes in a window, and how big the window opens: the old monitor's
// 4:3 shape (both screens filled the same glass) or square pixels, optionally whole multiples
// only, centred with black bars around it. Plain arithmetic, kept apart from SDL so it can be
// tested on any display size.
namespace zm {

struct ImagePlacement {
    int x = 0, y = 0, width = 0, height = 0;
};

// outWidth x outHeight: the drawable size of the window in pixels. With integer scaling the
// image takes the largest whole multiple (rows and columns each) that fits and keeps the shape
// well; where none does it is scaled to fit as without, never shown as a small stamp.
ImagePlacement placeImage(int outWidth, int outHeight, bool squarePixels, bool integerScaling);

struct WindowSize {
    int width = 0, height = 0;
};

struct WindowChoice {
    WindowSize size;
    bool cutDown = false;  // the size asked for did not fit the display and was made smaller
};

// The window's size in the display's coordinates. scale 0: the largest size of the shape that
// fits comfortably in usable (the display less its panels); scale N: N times 640 x 480 (640 x
// 350 with square pixels), or with integer scaling the whole-multiple image nearest to that,
// cut down to the largest that fits when it is too big. usable of 0 x 0: not known, taken as
// room for anything up to scale 2.
WindowChoice chooseWindowSize(int scale, bool squarePixels, bool integerScaling, WindowSize usable);

}  // namespace zm
