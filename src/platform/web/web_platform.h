#pragma once
// The platform of the game in a web page: the picture on a canvas, the keyboard from the
// page's key presses, the speaker through an AudioWorklet, delays and key waits that give the
// page back to the browser, the browser's clocks and the table in the page's storage.
// Optionally it follows a script at its own pace (a recording watched in the page).
#include <functional>
#include <memory>
#include <string>

#include "platform/display/window_layer.h"
#include "platform/platform.h"
#include "platform/script/script_follower.h"

namespace zm {

// What is wrong with bytes offered as the high-score table, empty when nothing is.
using TableCheck = std::function<std::string(const std::string& bytes)>;

// scripting: a replay (keys, clock readings and dumps, at the script's pace) and its dumps' hooks,
// or a recording. checkTable answers the page's questions about files the player loads as the
// table, between the game's steps. facts: what the layer over the game tells.
std::unique_ptr<Platform> makeWebPlatform(Scripting scripting, FileService* files, TableCheck checkTable = {},
                                          LayerFacts facts = {});

}  // namespace zm
