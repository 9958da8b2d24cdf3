/*
 * Encodes pixels as a PNG in memory with libpng, then writes the finished bytes to the file in a
 * single step. Both public functions own the byte string and the row table, call encode, and go on
 * to writeEncoded only if it succeeded, so a failed encoding never touches the file. A libpng
 * error jumps back into encode, which frees libpng's structures and returns false with the message
 * in error.
 */
#include "platform/display/png_file.h"

#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

#include "platform/whole_file.h"

namespace zm {

namespace {

void onPngError(png_structp png, png_const_charp message) {
    // This is the error string that encode gave to png_create_write_struct. The message is copied
    // before the jump, and the function must not return, since libpng does not expect to carry on
    // after an error.
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

// Warnings are dropped and the encoding continues; without a handler libpng would print them to
// stderr.
void onPngWarning(png_structp, png_const_charp) {}

// The libpng part on its own, so that nothing with a destructor lives across its longjmp.
void appendToString(png_structp png, png_bytep bytes, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), size);
}

// Given explicitly because libpng's default flush would treat the io pointer as a FILE, and here
// it is a string.
void flushNothing(png_structp) {}

// The encoded bytes go to the string `png`, to be written to the file in one checked step.
bool encode(std::string& png, int width, int height, const uint8_t* pixels, bool alpha, const PixelAspect* aspect,
            png_bytep* rows, std::string& error) {
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (!writer) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(writer);
    // setjmp gives 0 at first; an error in a later libpng call returns here again with 1. Both
    // pointers are set before it and not changed until they are destroyed, so they are still valid
    // after the jump.
    if (!info || setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        return false;
    }
    png_set_write_fn(writer, &png, appendToString, flushNothing);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // With the unit unknown only the ratio counts. A null aspect leaves the chunk out.
    if (aspect) png_set_pHYs(writer, info, aspect->perUnitX, aspect->perUnitY, PNG_RESOLUTION_UNKNOWN);
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4 : 3);
    // The rows point into the caller's pixels, without a copy. At 640 wide with alpha a row takes
    // 2560 bytes, so row 2 starts at byte 5120.
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * rowBytes);
    png_set_rows(writer, info, rows);
    png_write_png(writer, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&writer, &info);
    return true;
}

bool writeEncoded(const std::string& path, const std::string& png, std::string& error) {
    // A non-zero result is an error number, which strerror turns into text.
    if (int failure = writeWholeFile(path, png)) {
        error = std::strerror(failure);
        return false;
    }
    return true;
}

}  // namespace

bool writePngFile(const std::string& path, int width, int height, const uint8_t* pixels, bool alpha,
                  std::optional<PixelAspect> aspect, std::string& error) {
    // The string and the row table live here, outside encode, so that the jump skips no
    // destructor.
    std::string png;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    return encode(png, width, height, pixels, alpha, aspect ? &*aspect : nullptr, rows.data(), error) &&
           writeEncoded(path, png, error);
}

bool writePng(const RgbImage& image, const std::string& path, std::string& error) {
    std::string png;
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    return encode(png, image.width, image.height, image.rgb.data(), false, nullptr, rows.data(), error) &&
           writeEncoded(path, png, error);
}

}  // namespace zm
