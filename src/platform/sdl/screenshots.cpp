/*
 * Turns a frame into a PNG file: the folder is made first, then a timestamped name is picked in
 * it, and the frame is written either raw or scaled to its seen shape.
 */
#include "platform/sdl/screenshots.h"

#include <cstring>
#include <ctime>

#include "platform/display/png_file.h"
#include "platform/display/soft_scaler.h"
#include "platform/user_places.h"

namespace zm {

// Doubling 640 x 350 gives 1280 x 700; the 4:3 shape needs 1280 * 3 / 4 = 960 rows.
ShotSize asSeenShotSize(bool squarePixels) { return {1280, squarePixels ? 700 : 960}; }

std::string saveScreenshot(const RgbImage& frame, ShotKind kind, bool squarePixels, const std::string& folder,
                           std::string& error) {
    if (int e = makeFolders(folder); e != 0) {
        error = folder + ": " + std::strerror(e);
        return "";
    }
    const std::string name = timestampedName(folder, "zorblemunk", "png", std::time(nullptr));
    bool ok = false;
    if (kind == ShotKind::raw) {
        ok = writePngFile(name, frame.width, frame.height, frame.rgb.data(), false, kMonitorPixelAspect, error);
    } else {
        ShotSize size = asSeenShotSize(squarePixels);
        RgbImage seen = scaledImage(frame, size.width, size.height, Scaler::sharp);
        // The scaling has already put the shape into the pixels, so no pixel aspect is passed.
        ok = writePngFile(name, seen.width, seen.height, seen.rgb.data(), false, std::nullopt, error);
    }
    if (!ok) {
        error = name + ": " + error;
        return "";
    }
    return name;
}

}  // namespace zm
