#pragma once
// Saves an RGB image as a PNG file.
#include <string>

#include "platform/frame_renderer.h"

namespace zm {
// Returns false and fills error when the file cannot be written.
bool writePng(const RgbImage& image, const std::string& path, std::string& error);
}  // namespace zm
