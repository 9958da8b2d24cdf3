#pragma once
// Reads a PNG file back as an RGB image, to compare screenshots and dumps with what they should
// show. The tests alone read PNGs: the program only writes them.
#include <SDL.h>
#include <SDL_image.h>
#include <cstring>
#include <string>

#include "platform/display/frame_renderer.h"

namespace zm::testing {

// Returns false and fills error when the file cannot be read as an image.
inline bool readPng(const std::string& path, RgbImage& image, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = IMG_GetError();
        return false;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) {
        error = SDL_GetError();
        return false;
    }
    image.width = rgb->w;
    image.height = rgb->h;
    image.rgb.resize(static_cast<size_t>(rgb->w) * static_cast<size_t>(rgb->h) * 3);
    for (int y = 0; y < rgb->h; ++y) {
        std::memcpy(image.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(rgb->w) * 3,
                    static_cast<const uint8_t*>(rgb->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgb->pitch),
                    static_cast<size_t>(rgb->w) * 3);
    }
    SDL_FreeSurface(rgb);
    return true;
}

}  // namespace zm::testing
