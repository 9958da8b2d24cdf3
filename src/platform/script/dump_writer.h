#pragma once
// The dumps a script asks for (shot, text, state), taken of whatever platform runs the game:
// the headless one, or the window when it replays or records.
#include <functional>
#include <string>

#include "platform/display/frame_renderer.h"
#include "platform/platform.h"
#include "platform/script/script.h"

namespace zm {

struct DumpHooks {
    // Saves an image as PNG; false with a reason in error when it cannot.
    std::function<bool(const RgbImage&, const std::string& path, std::string& error)> writePng;
    // The game state as JSON text, for state events.
    std::function<std::string()> stateJson;
    // Saves a text or state dump; false with a reason in error when it cannot. Unset: the
    // dump is written to the file named.
    std::function<bool(const std::string& contents, const std::string& path, std::string& error)> writeText;
};

// Carries out a shot, text or state event; false with the problem when it cannot.
bool writeDump(const Platform& platform, const DumpHooks& hooks, const ScriptEvent& event, std::string& problem);

}  // namespace zm
