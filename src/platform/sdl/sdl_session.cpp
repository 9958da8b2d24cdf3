#include "platform/sdl/sdl_session.h"

#include <SDL.h>
#include <cstdlib>

#include "platform/sdl/x11_errors.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace zm {

namespace {

// The window's class, as the desktop entry names it (StartupWMClass), so that docks and task
// bars show the game's icon and can keep it: without it SDL names the window after the program
// that opened it, zorblemunk-window.
constexpr const char* kWindowClass = "zorblemunk";

// Why SDL found no display: none named, or the one named cannot be reached.
std::string noDisplayReason() {
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return std::string(value ? value : "");
    };
    const std::string x = named("DISPLAY");
    const std::string wayland = named("WAYLAND_DISPLAY");
    if (x.empty() && wayland.empty()) return "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    std::string reason = "cannot open ";
    if (!x.empty()) reason += "display " + x;
    if (!x.empty() && !wayland.empty()) reason += " nor ";
    if (!wayland.empty()) reason += "the Wayland display " + wayland;
    return reason;
}

}  // namespace

SdlSession::~SdlSession() { SDL_Quit(); }

bool SdlSession::start(std::string& error) {
#ifdef __linux__
    prctl(PR_SET_TIMERSLACK, 1UL);  // wake from sleeps on time, not up to 50 us late
#endif
    // Before SDL's video starts: SDL keeps the handler it finds and puts it back as it closes its
    // connections, which is when an error about a window gone at the close comes in.
    tolerateMessagesToGoneWindows();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
#ifndef _WIN32  // Windows always has its one display, and no window classes of X
    // With no display named, SDL would only try each driver in turn (the libraries behind them
    // printing their own complaints first) and fall back to drawing nowhere.
    const auto unset = [](const char* variable) {
        const char* value = std::getenv(variable);
        return !value || !*value;
    };
    if (!(asked && *asked) && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
        error = noDisplayReason() + "; --headless runs without one";
        return false;
    }
    // SDL reads these as its video starts; one the player set stands.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window (no display?): ") + SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drawing nowhere; a window nobody sees is no use
    // unless someone asked for it by name.
    std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        error = noDisplayReason() + "; --headless runs without one";
        return false;
    }
    controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return true;
}

}  // namespace zm
