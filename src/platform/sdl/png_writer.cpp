#include "platform/sdl/png_writer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/whole_file.h"

namespace zm {

namespace {

// SDL's stream over a growing string, so that the encoding is made in memory and the file is
// written in one checked step: the library's own file writing does not tell of a full disk.
Sint64 streamSize(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
}

Sint64 streamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    // The encoder only ever asks where it is.
    if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return streamSize(rw);
    return SDL_SetError("a PNG is written straight through");
}

size_t streamRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t streamWrite(SDL_RWops* rw, const void* bytes, size_t size, size_t count) {
    static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(bytes), size * count);
    return count;
}

int streamClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

bool writePng(const RgbImage& image, const std::string& path, std::string& error) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgb.data()), image.width,
                                                              image.height, 24, image.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    std::string png;
    SDL_RWops* stream = SDL_AllocRW();
    bool ok = stream != nullptr;
    if (ok) {
        stream->size = streamSize;
        stream->seek = streamSeek;
        stream->read = streamRead;
        stream->write = streamWrite;
        stream->close = streamClose;
        stream->hidden.unknown.data1 = &png;
        ok = IMG_SavePNG_RW(surface, stream, 1) == 0;
    }
    if (!ok) error = SDL_GetError();
    SDL_FreeSurface(surface);
    if (!ok) return false;
    if (int failure = writeWholeFile(path, png)) {
        error = std::strerror(failure);
        return false;
    }
    return true;
}

}  // namespace zm
