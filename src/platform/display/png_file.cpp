#include "platform/display/png_file.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <sys/stat.h>
#include <vector>

#include "platform/whole_file.h"

namespace zm {

namespace {

void onPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The libpng part on its own, so that nothing with a destructor lives across its longjmp.
void appendToString(png_structp png, png_bytep bytes, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), size);
}

void flushNothing(png_structp) {}

// file, or when it is null the string inMemory, takes the encoded bytes.
bool encode(std::FILE* file, std::string* inMemory, int width, int height, const uint8_t* pixels, bool alpha,
            const PixelAspect* aspect, png_bytep* rows, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (file) {
        png_init_io(png, file);
    } else {
        png_set_write_fn(png, inMemory, appendToString, flushNothing);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (aspect) png_set_pHYs(png, info, aspect->perUnitX, aspect->perUnitY, PNG_RESOLUTION_UNKNOWN);
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * rowBytes);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePngFile(const std::string& path, int width, int height, const uint8_t* pixels, bool alpha,
                  std::optional<PixelAspect> aspect, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    bool ok = encode(file, nullptr, width, height, pixels, alpha, aspect ? &*aspect : nullptr, rows.data(), error);
    if (std::fclose(file) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    // Only a file of our own making goes: a path may name a device (a dump to /dev/full).
    struct stat st {};
    if (!ok && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
    return ok;
}

bool writePng(const RgbImage& image, const std::string& path, std::string& error) {
    // Made in memory, then written in one checked step, to whatever the path names.
    std::string png;
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    if (!encode(nullptr, &png, image.width, image.height, image.rgb.data(), false, nullptr, rows.data(), error)) {
        return false;
    }
    if (int failure = writeWholeFile(path, png)) {
        error = std::strerror(failure);
        return false;
    }
    return true;
}

}  // namespace zm
