#pragma once
// Reads a PNG file back as an RGB image (tests compare screenshots with it).
#include <string>

#include "platform/display/frame_renderer.h"

namespace zm {
// Returns false and fills error when the file cannot be read as an image.
bool readPng(const std::string& path, RgbImage& image, std::string& error);
}  // namespace zm
