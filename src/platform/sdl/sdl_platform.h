#pragma once
// The platform of a real window: presenter, keyboard, audio and timing on SDL.
#include <memory>
#include <optional>
#include <string>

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

// Opens the window. Returns nullptr with a message in error when there is no display.
std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& options, std::string& error);
std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& options, SdlScripting scripting, std::string& error);

}  // namespace zm
