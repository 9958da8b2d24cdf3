#pragma once
// The platform of a real window: presenter, keyboard, audio and timing on SDL.
#include <memory>
#include <optional>
#include <string>

#include "platform/key_bindings.h"
#include "platform/online_link.h"
#include "platform/platform.h"
#include "platform/scale_filter.h"
#include "platform/script/dump_writer.h"
#include "platform/script/recorder.h"
#include "platform/script/script_feed.h"
#include "platform/speaker.h"

namespace zm {

struct SdlOptions {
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
};

// A window run that plays a recording back, takes dumps at their times, or is recorded.
struct SdlScripting {
    std::optional<ScriptFeed> replay;  // keys, clock readings, dumps and a quit; any real key ends it
    std::optional<ScriptFeed> dumps;   // shot, text and state events only
    std::unique_ptr<Recorder> recorder;
    DumpHooks dumpHooks;           // the state dump; PNGs are the window's own
    OnlineLink* online = nullptr;  // online play: a guest's seat on the host, or the guest's session
};

// Opens the window. Returns nullptr with a message in error when there is no display.
std::unique_ptr<Platform> makeSdlPlatform(const SdlOptions& options, std::string& error);
std::unique_ptr<Platform> makeSdlPlatform(const SdlOptions& options, SdlScripting scripting, std::string& error);

}  // namespace zm
