#pragma once
// The platform of the game in a web page: the picture on a canvas, the keyboard from the
// page's key presses, the speaker through an AudioWorklet, delays and key waits that give the
// page back to the browser, the browser's clocks and the table in the page's storage.
// Optionally it follows a script at its own pace (a recording watched in the page).
#include <memory>
#include <optional>

#include "platform/platform.h"
#include "platform/script/dump_writer.h"
#include "platform/script/script_feed.h"

namespace zm {

struct WebScripting {
    std::optional<ScriptFeed> replay;  // keys, clock readings and dumps, at the script's pace
    DumpHooks dumpHooks;
};

std::unique_ptr<Platform> makeWebPlatform(WebScripting scripting, FileService* files);

}  // namespace zm
