// Build-time tool: turns an 8-pixel-wide PSF console font (version 1 or 2) into a C++ table
// of 256 glyphs, one byte per row, bit 7 the leftmost pixel.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: psf_to_cpp FONT.psf OUT.cpp\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t headerSize = 0, glyphBytes = 0, height = 0, width = 8;
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        headerSize = 4;
        glyphBytes = height = data[3];
    } else if (data.size() >= 32 && data[0] == 0x72 && data[1] == 0xb5 && data[2] == 0x4a && data[3] == 0x86) {
        auto u32 = [&](size_t at) {
            return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | uint32_t(data[at + 3]) << 24;
        };
        headerSize = u32(8);
        glyphBytes = u32(20);
        height = u32(24);
        width = u32(28);
    } else {
        std::fprintf(stderr, "psf_to_cpp: %s is not a PSF font\n", argv[1]);
        return 1;
    }
    if (width != 8 || height != 14 || data.size() < headerSize + 256 * glyphBytes) {
        std::fprintf(stderr, "psf_to_cpp: %s is not an 8 x 14 font of 256 glyphs\n", argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(out, "// Generated from %s by psf_to_cpp. Do not edit.\n", argv[1]);
    std::fprintf(
        out,
        "#include \"platform/display/font_8x14.h\"\n\nnamespace zm {\nconst uint8_t kConsoleFont8x14[256][14] = {\n");
    for (int g = 0; g < 256; ++g) {
        std::fprintf(out, "    {");
        for (size_t r = 0; r < 14; ++r)
            std::fprintf(out, "0x%02x%s", data[headerSize + g * glyphBytes + r], r < 13 ? "," : "");
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n}  // namespace zm\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
