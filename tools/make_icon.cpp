// Build-time tool: draws the game's own player picture (mouth open to the right, player 1's
// yellow) as the game shows it on the 4:3 glass, centred on a transparent square, at every
// size of the desktop's icon set, and the window's icon as a table for the program. The
// browser build runs it under Node for the web page's icons, with PNGs of its own making
// (stored, not compressed), as the browser build has no PNG library.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "gfx/player_pictures.h"
#include "platform/display/frame_renderer.h"
#include "platform/display/scale_filter.h"
#include "platform/sdl/window_icon.h"
#include "shell/colours.h"

#ifdef __EMSCRIPTEN__
#include <array>
#include <cstdint>
#else
#include "platform/display/png_file.h"
#endif

namespace {

// Renders one player picture off screen and turns it into a set of square icons. main calls
// drawPlayer once, and the Sprite it returns, a whole rendered screen plus the box around the ink,
// is then only read. iconOf scales that box afresh for each size, so no icon is made from another
// icon. The pixels go to writeIconPng, of which the build picks one of two versions, or are
// printed by writeWindowIcon as C++ source. The box must hold ink before iconOf runs, which main
// checks.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 96, 128, 256};
// A pixel of the 640 x 350 picture on the glass: 35 / 48 as wide as high.
constexpr double kPixelAspect = 35.0 / 48.0;

// A platform with no window, sound or clock behind it: delays return at once and the time is a
// fixed empty value. No key can ever arrive, so waiting for input throws instead of hanging the
// build.
class IconPlatform : public zm::Platform {
public:
    void sound(int) override {}
    void noSound() override {}
    void delay(int) override {}
    zm::TimeOfDay timeOfDay() override { return {}; }

protected:
    void pumpEvents() override {}
    void waitForInput() override { throw zm::ProgramExit{3}; }
};

struct Sprite {
    zm::RgbImage screen;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the inked pixels' box, half-open
    // Ink is whatever isn't pure black, so black parts of the picture count as background and end
    // up transparent.
    bool inked(int x, int y) const { return rgb(x, y)[0] | rgb(x, y)[1] | rgb(x, y)[2]; }
    // Rows are packed with three bytes a pixel: in a 640-wide screen, (2, 1) starts at byte 1926.
    // The pointer goes stale if the screen's buffer is resized, and the range isn't checked.
    const uint8_t* rgb(int x, int y) const {
        return &screen.rgb[(static_cast<size_t>(y) * static_cast<size_t>(screen.width) + static_cast<size_t>(x)) * 3];
    }
};

Sprite drawPlayer() {
    IconPlatform platform;
    zm::Game game(platform);
    game.state.lastKey = 'c';
    zm::setupColours(game);
    platform.setDisplayMode(zm::kColourGraphicsMode);
    game.state.currentPlayer = 1;
    zm::PlayerSlot& player = game.state.players[1];
    player.x = 40;  // a multiple of 8: the open-mouth pictures are centred there
    player.y = 40;
    game.screen.setColour(game.state.colours.colYellow);
    zm::drawPlayerPicture(game.screen, zm::PlayerPicture::playerRight, player.x, player.y, player.colour);
    Sprite s;
    zm::renderDisplay(platform, false, s.screen);
    // The box starts inside out, so the first inked pixel sets all four sides: ink at (40, 50)
    // alone gives 40 to 41 and 50 to 51. With no ink, x1 stays 0, below x0, which main tests for.
    s.x0 = s.screen.width, s.y0 = s.screen.height;
    for (int y = 0; y < s.screen.height; ++y) {
        for (int x = 0; x < s.screen.width; ++x) {
            if (!s.inked(x, y)) continue;
            s.x0 = std::min(s.x0, x), s.x1 = std::max(s.x1, x + 1);
            s.y0 = std::min(s.y0, y), s.y1 = std::max(s.y1, y + 1);
        }
    }
    return s;
}

// The sprite sharp-scaled into a size x size RGBA square: the ink's coverage is the alpha, the
// rest transparent.
std::vector<uint8_t> iconOf(const Sprite& s, int size) {
    const int w = s.x1 - s.x0, h = s.y1 - s.y0;
    const int margin = std::max(1, size / 16);
    // The longer side, as seen on the glass, fills the square less its margins. A box of 48 x 35
    // looks 35 x 35; at size 32 the margin is 2, the scale 28 / 35 = 0.8, and the result 28 x 28.
    // An empty box would divide by zero here.
    const double scale = (size - 2 * margin) / std::max(w * kPixelAspect, double(h));
    const int dw = std::max(1, static_cast<int>(std::lround(w * kPixelAspect * scale)));
    const int dh = std::max(1, static_cast<int>(std::lround(h * scale)));
    const int left = (size - dw) / 2, top = (size - dh) / 2;
    // One tap for each output column or row: two source positions counted from the box's corner,
    // and the second one's share out of kTapOne.
    const std::vector<zm::Tap> columns = zm::scaleTaps(w, dw, zm::Scaler::sharp);
    const std::vector<zm::Tap> rows = zm::scaleTaps(h, dh, zm::Scaler::sharp);
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            const zm::Tap& tx = columns[static_cast<size_t>(x)];
            const zm::Tap& ty = rows[static_cast<size_t>(y)];
            double alpha = 0, colour[3] = {0, 0, 0};
            for (auto [sy, wy] : {std::pair{ty.first, zm::kTapOne - ty.weight}, std::pair{ty.second, ty.weight}}) {
                for (auto [sx, wx] : {std::pair{tx.first, zm::kTapOne - tx.weight}, std::pair{tx.second, tx.weight}}) {
                    // Background pixels add neither colour nor alpha, otherwise their black would
                    // darken the picture's edges.
                    if (!s.inked(s.x0 + sx, s.y0 + sy)) continue;
                    // The four weights of a pixel add up to 1. The conversion to double comes
                    // first so that the division keeps its fraction.
                    double weight = double(wx) * wy / (zm::kTapOne * zm::kTapOne);
                    const uint8_t* c = s.rgb(s.x0 + sx, s.y0 + sy);
                    alpha += weight;
                    for (int i = 0; i < 3; ++i) colour[i] += weight * c[i];
                }
            }
            if (alpha <= 0) continue;
            uint8_t* out =
                &rgba[(static_cast<size_t>(top + y) * static_cast<size_t>(size) + static_cast<size_t>(left + x)) * 4];
            // Dividing by alpha gives back the ink's full colour, as PNG stores colour not
            // multiplied by alpha. With half the weight on ink of red 255, the sum is 127.5, red
            // comes out as 255 and alpha as 128.
            for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(std::lround(colour[i] / alpha));
            out[3] = static_cast<uint8_t>(std::lround(std::min(1.0, alpha) * 255));
        }
    }
    return rgba;
}

#ifdef __EMSCRIPTEN__
// An RGBA PNG whose image data is deflate's stored blocks: no compression to get wrong.
bool writeIconPng(const std::string& path, int size, const std::vector<uint8_t>& rgba, std::string& error) {
    // The CRC-32 table that PNG's chunk checksums use, low bit first.
    std::array<uint32_t, 256> crcTable{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crcTable[n] = c;
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    // The length counts the body alone, but the checksum covers the kind too, so even the empty
    // IEND has one.
    auto chunk = [&](const char* kind, const std::string& body) {
        be32(png, static_cast<uint32_t>(body.size()));
        const std::string typed = std::string(kind) + body;
        uint32_t crc = 0xFFFFFFFFu;
        for (char ch : typed) crc = crcTable[(crc ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
        png += typed;
        be32(png, crc ^ 0xFFFFFFFFu);
    };
    std::string header;
    be32(header, static_cast<uint32_t>(size));
    be32(header, static_cast<uint32_t>(size));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, not interlaced
    chunk("IHDR", header);
    std::string raw;
    const size_t stride = static_cast<size_t>(size) * 4;
    for (size_t y = 0; y < static_cast<size_t>(size); ++y) {
        raw.push_back('\0');  // no filter
        raw.append(reinterpret_cast<const char*>(&rgba[y * stride]), stride);
    }
    std::string zlib = "\x78\x01";
    // Adler-32 runs over the unpacked rows, filter bytes included, not over the block headers.
    // Both sums stay below 65521, so they fit in 16 bits each.
    uint32_t a = 1, b = 0;
    for (char ch : raw) {
        a = (a + static_cast<uint8_t>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block's length has 16 bits, hence the limit. Size 256 gives 256 x 1025 = 262400
    // bytes: four full blocks and one of 260.
    for (size_t at = 0;; at += 65535) {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        zlib.push_back(at + length >= raw.size() ? '\1' : '\0');  // the last block
        // The length and its complement go low byte first, unlike PNG's own numbers: 260 is
        // written as 04 01 FB FE.
        for (uint16_t v : {static_cast<uint16_t>(length), static_cast<uint16_t>(~length)}) {
            zlib.push_back(static_cast<char>(v & 0xFF));
            zlib.push_back(static_cast<char>(v >> 8));
        }
        zlib.append(raw, at, length);
        if (at + length >= raw.size()) break;
    }
    be32(zlib, (b << 16) | a);
    chunk("IDAT", zlib);
    chunk("IEND", "");
    std::ofstream out(path, std::ios::binary);
    out << png;
    if (!out) error = "cannot write the file";
    return static_cast<bool>(out);
}
#else
// Same signature as the other version, so main needn't know which was built; true says the pixels
// carry alpha.
bool writeIconPng(const std::string& path, int size, const std::vector<uint8_t>& rgba, std::string& error) {
    return zm::writePngFile(path, size, size, rgba.data(), true, std::nullopt, error);
}
#endif

bool writeWindowIcon(const Sprite& s, const std::string& path) {
    std::vector<uint8_t> rgba = iconOf(s, zm::kWindowIconSize);
    std::ofstream out(path);
    out << "// Generated by make_icon from the player picture; not edited by hand.\n"
        << "#include \"platform/sdl/window_icon.h\"\n\nnamespace zm {\n\n"
        << "const uint8_t kWindowIconRgba[kWindowIconSize * kWindowIconSize * 4] = {";
    // Without int() each byte would be printed as a character. A line holds 16 values, four
    // pixels.
    for (size_t i = 0; i < rgba.size(); ++i) out << (i % 16 == 0 ? "\n    " : " ") << int(rgba[i]) << ",";
    out << "\n};\n\n}  // namespace zm\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: make_icon ICON_FOLDER WINDOW_ICON.cpp\n"
                     "  writes ICON_FOLDER/NxN/apps/zorblemunk.png for the hicolor sizes\n");
        return 2;
    }
    const Sprite sprite = drawPlayer();
    if (sprite.x1 <= sprite.x0) {
        std::fprintf(stderr, "make_icon: the player picture drew nothing\n");
        return 1;
    }
    // The size folders must already exist, as nothing here creates them. The first failure stops
    // the run and leaves the icons already written.
    for (int size : kIconSizes) {
        const std::string name =
            std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/zorblemunk.png";
        std::string error;
        std::vector<uint8_t> rgba = iconOf(sprite, size);
        if (!writeIconPng(name, size, rgba, error)) {
            std::fprintf(stderr, "make_icon: %s: %s\n", name.c_str(), error.c_str());
            return 1;
        }
    }
    if (!writeWindowIcon(sprite, argv[2])) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
