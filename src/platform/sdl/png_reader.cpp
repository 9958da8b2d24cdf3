/*
 * Loads an image through SDL_image, converts it to 24-bit RGB whatever its stored format, and
 * packs the rows into the caller's image without padding.
 */
#include "platform/sdl/png_reader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>

namespace zm {

bool readPng(const std::string& path, RgbImage& image, std::string& error) {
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
        // A surface row may be padded: at width 5 the pixels take 15 bytes while pitch may be 16,
        // so rows are copied one by one.
        std::memcpy(image.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(rgb->w) * 3,
                    static_cast<const uint8_t*>(rgb->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgb->pitch),
                    static_cast<size_t>(rgb->w) * 3);
    }
    SDL_FreeSurface(rgb);
    return true;
}

}  // namespace zm
