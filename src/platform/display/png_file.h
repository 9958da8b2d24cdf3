#pragma once
// PNG files with what a plain screenshot writer leaves out: an alpha channel (the icons) and
// the pHYs chunk that tells a viewer the shape of a pixel (the raw 640 x 350 screenshot).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/display/frame_renderer.h"

namespace zm {

// Pixels per unit across and down; a viewer shows a pixel perUnitY / perUnitX as wide as high.
struct PixelAspect {
    uint32_t perUnitX = 1, perUnitY = 1;
};

// The 640 x 350 picture's pixels on the 4:3 glass: 35 / 48 as wide as high.
inline constexpr PixelAspect kMonitorPixelAspect = {48, 35};

// Writes width x height pixels, rows top to bottom, RGB (3 bytes a pixel) or with alpha RGBA
// (4 bytes). Returns false and fills error when the file cannot be written.
bool writePngFile(const std::string& path, int width, int height, const uint8_t* pixels, bool alpha,
                  std::optional<PixelAspect> aspect, std::string& error);
// An RGB image as it is, for the dumps of a scripted run.
bool writePng(const RgbImage& image, const std::string& path, std::string& error);

}  // namespace zm
