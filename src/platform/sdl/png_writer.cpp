#include "platform/sdl/png_writer.h"

#include <SDL.h>
#include <SDL_image.h>

namespace zm {

bool writePng(const RgbImage& image, const std::string& path, std::string& error) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgb.data()), image.width,
                                                              image.height, 24, image.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) error = SDL_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace zm
