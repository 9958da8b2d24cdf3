// Build-time tool: draws the game's own player picture (mouth open to the right, player 1's
// yellow) and saves it, scaled up on a transparent-black square, as the desktop icon.
#include <algorithm>
#include <cstdio>
#include <string>

#include "game/game.h"
#include "gfx/player_pictures.h"
#include "platform/frame_renderer.h"
#include "platform/sdl/png_writer.h"
#include "shell/colours.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon SIZE OUT.png\n");
        return 2;
    }
    const int size = std::max(24, std::stoi(argv[1]));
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

    zm::RgbImage screen;
    zm::renderDisplay(platform, false, screen);
    // The picture spans x - 11 .. x + 7 and y - 8 .. y + 8; centre it in a 24 x 24 square.
    const int left = player.x - 14, top = player.y - 12, cells = 24;
    zm::RgbImage icon;
    icon.width = icon.height = size;
    icon.rgb.assign(static_cast<size_t>(size) * size * 3, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int sx = left + x * cells / size, sy = top + y * cells / size;
            const uint8_t* src = &screen.rgb[(static_cast<size_t>(sy) * screen.width + sx) * 3];
            std::copy(src, src + 3, &icon.rgb[(static_cast<size_t>(y) * size + x) * 3]);
        }
    }
    std::string error;
    if (!zm::writePng(icon, argv[2], error)) {
        std::fprintf(stderr, "make_icon: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
