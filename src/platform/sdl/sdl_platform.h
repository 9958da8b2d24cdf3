#pragma once
// The platform of a real window: presenter, keyboard, audio and timing on SDL.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/window_layer.h"
#include "platform/display/window_options.h"
#include "platform/online_link.h"
#include "platform/platform.h"
#include "platform/script/script_follower.h"

namespace zm {

// A window run that plays a recording back, takes dumps at their times, or is recorded (the
// state dump is the caller's, PNGs are the window's own), and one in online play.
struct SdlScripting : Scripting {
    OnlineLink* online = nullptr;  // online play: a guest's seat on the host, or the guest's session
};

// What the window's layer tells and where it keeps a setting changed there.
struct WindowLayerHooks {
    LayerFacts facts;
    // Writes a setting (as the command line takes it) to the settings file; "" when done,
    // otherwise why not (the change then lasts for this run only). Empty: kept nowhere.
    std::function<std::string(const std::string& key, const std::string& value)> keepSetting;
};

// Opens the window. Returns nullptr with a message in error when there is no display.
std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& options, std::string& error);
std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& options, SdlScripting scripting, std::string& error);
std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& options, SdlScripting scripting, WindowLayerHooks layer,
                                          std::string& error);

}  // namespace zm
