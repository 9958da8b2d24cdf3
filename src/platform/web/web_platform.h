#pragma once
// The platform of the game in a web page: the picture on a canvas, the keyboard from the
// page's key presses, the speaker through an AudioWorklet, delays and key waits that give the
// page back to the browser, the browser's clocks and the table in the page's storage.
// Optionally it follows a script at its own pace (a recording watched in the page).
#include <memory>

#include "platform/platform.h"
#include "platform/script/script_follower.h"

namespace zm {

// scripting: a replay (keys, clock readings and dumps, at the script's pace) and its dumps' hooks.
std::unique_ptr<Platform> makeWebPlatform(Scripting scripting, FileService* files);

}  // namespace zm
