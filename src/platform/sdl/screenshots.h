#pragma once
// Screenshots of the window, in the screenshots folder of the user's data places: F12 the
// picture as seen (the 4:3 shape, sharp-scaled to 1280 x 960; with square pixels twice the raw
// size), Shift+F12 the raw 640 x 350 frame, with a pHYs chunk so that viewers show it 4:3.
#include <string>

#include "platform/display/frame_renderer.h"

namespace zm {

enum class ShotKind { asSeen, raw };

// The size an as-seen screenshot of the 640 x 350 frame has.
struct ShotSize {
    int width, height;
};
ShotSize asSeenShotSize(bool squarePixels);

// Saves frame under a new timestamped name in folder (made when missing). Returns the file's
// name, or "" with a message in error.
std::string saveScreenshot(const RgbImage& frame, ShotKind kind, bool squarePixels, const std::string& folder,
                           std::string& error);

}  // namespace zm
