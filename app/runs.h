#pragma once
// The kinds of run the program makes: headless, in the window, and a guest's; each returns the
// status the program ends with.
#include <functional>

#include "command_line.h"
#include "game/game.h"
#include "platform/platform.h"

namespace zm {

// What a run ends with when no window could be opened.
inline constexpr int kNoDisplayStatus = 1;

// Runs the game on a platform until it quits; the status it ends with.
int play(Platform& platform, const std::function<void(Game&)>& attach);

// A headless run of options.script.
int runHeadless(const Options& options);

#ifdef ZM_HEADLESS_PROGRAM
// This program runs the headless runs; every other goes to the window's program (the same
// command line, the same process), so a headless run loads none of the window's libraries.
// It sits beside this one in the build, and where it is installed (ZM_WINDOW_PROGRAM, from here).
[[nodiscard]] int runWindowProgram(char** argv);
#else
// The window's own options from the command line and the settings; false when the keys clash.
bool prepareWindow(Options& options);

// A run in the window: played, replayed or hosted online.
int runWindow(Options options);

// What the window's layer tells of a run (its files, the version, the top ten) and where it keeps
// a setting changed there.
struct WindowLayerHooks;
WindowLayerHooks windowLayerHooks(const Options& options);
#endif

// A guest: joins first, then shows the host's game in the window or follows it headless.
int runGuest(Options options);

}  // namespace zm
