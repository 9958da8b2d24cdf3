// Turns raw 640 x 350 shots of a scripted run into the picture as the window shows it, 4:3 and
// sharp-scaled to 1280 x 960, as F12 saves it: the README's and the metainfo's screenshots.
// Usage: shot_as_seen FILE.png...   (each file is replaced by its 4:3 picture)
#include <cstdio>
#include <png.h>
#include <string>

#include "platform/display/png_file.h"
#include "platform/display/soft_scaler.h"

namespace {

constexpr int kSeenWidth = 1280;
constexpr int kSeenHeight = 960;

bool readRawShot(const char* path, zm::RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) return false;
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: shot_as_seen FILE.png...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        zm::RgbImage raw;
        if (!readRawShot(argv[i], raw) || raw.width != 640 || raw.height != 350) {
            std::fprintf(stderr, "shot_as_seen: %s: not a 640 x 350 shot\n", argv[i]);
            return 1;
        }
        const zm::RgbImage seen = zm::scaledImage(raw, kSeenWidth, kSeenHeight, zm::Scaler::sharp);
        std::string error;
        if (!zm::writePngFile(argv[i], seen.width, seen.height, seen.rgb.data(), false, std::nullopt, error)) {
            std::fprintf(stderr, "shot_as_seen: %s: %s\n", argv[i], error.c_str());
            return 1;
        }
    }
    return 0;
}
