#pragma once
// The eleven colours of the game by their names, and the graphics mode they go with. Every
// picture names its colours by these entries; colour play and mono play fill them differently.
#include <cstdint>

namespace zm {

struct ColourScheme {
    uint8_t colBlack = 0;
    uint8_t colBlue = 0;
    uint8_t colGreen = 0;
    uint8_t colRed = 0;
    uint8_t colMagenta = 0;
    uint8_t colBrown = 0;
    uint8_t colLightBlue = 0;
    uint8_t colLightGreen = 0;
    uint8_t colLightRed = 0;
    uint8_t colYellow = 0;
    uint8_t colWhite = 0;
    uint8_t graphicsMode = 0;
};

}  // namespace zm
