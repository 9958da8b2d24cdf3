#pragma once
// What the player asked of the window: its size and picture, the speaker, the steering keys and
// the pads. A plain struct, read from the command line and the settings file.
#include <string>

#include "platform/display/scale_filter.h"
#include "platform/input/key_bindings.h"
#include "platform/speaker.h"

namespace zm {

struct WindowOptions {
    int scale = 0;  // window size as a multiple of 640 x 480 (the 4:3 shape); 0: what fits the display
    bool fullscreen = false;
    bool squarePixels = false;    // show the raw 640 x 350 instead of the 4:3 monitor shape
    bool integerScaling = false;  // scale by whole multiples only
    Scaler scaler = Scaler::sharp;
    bool crt = false;  // scanlines and a soft glow
    SpeakerOptions speaker;
    KeyBindings keys;                // the players' steering keys in play
    std::string padMappings;         // a file of game controller mappings to add, or empty
    bool pauseWhenUnfocused = true;  // the game pauses while the window has not got the keyboard
    bool pauses = true;              // Pause can hold the game: not a guest's, whose game is the host's
    // The window's title: the program's name, and what the player should know before playing
    // (a table that cannot be kept where it belongs).
    std::string title = "ZORBLEMUNK";
    std::string placeFile;  // where the window's size, place and full screen are kept; empty: nowhere
};

}  // namespace zm
