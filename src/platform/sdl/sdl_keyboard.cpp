#include "platform/sdl/sdl_keyboard.h"

#include <SDL.h>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"

namespace zm {

namespace {

// The PC's key codes for keys that have no character.
constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPageDown = 81,
                  kInsert = 82, kDelete = 83, kF1 = 59, kShiftTab = 15;

// The navigation key of a keypad key while Num Lock is off (with it on, the digits arrive as
// text). 0: none (the keypad 5 gives nothing).
uint8_t keypadNavigation(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_KP_7: return kHome;
        case SDL_SCANCODE_KP_8: return kUp;
        case SDL_SCANCODE_KP_9: return kPageUp;
        case SDL_SCANCODE_KP_4: return kLeft;
        case SDL_SCANCODE_KP_6: return kRight;
        case SDL_SCANCODE_KP_1: return kEnd;
        case SDL_SCANCODE_KP_2: return kDown;
        case SDL_SCANCODE_KP_3: return kPageDown;
        case SDL_SCANCODE_KP_0: return kInsert;
        case SDL_SCANCODE_KP_PERIOD: return kDelete;
        default: return 0;
    }
}

bool isKeypadDigitOrPoint(SDL_Scancode sc) {
    return (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) || sc == SDL_SCANCODE_KP_PERIOD;
}

uint8_t extendedCode(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_HOME: return kHome;
        case SDLK_UP: return kUp;
        case SDLK_PAGEUP: return kPageUp;
        case SDLK_LEFT: return kLeft;
        case SDLK_RIGHT: return kRight;
        case SDLK_END: return kEnd;
        case SDLK_DOWN: return kDown;
        case SDLK_PAGEDOWN: return kPageDown;
        case SDLK_INSERT: return kInsert;
        case SDLK_DELETE: return kDelete;
        default: break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return static_cast<uint8_t>(kF1 + (sym - SDLK_F1));
    return 0;
}

// Control characters, which text input never carries.
int controlCharacter(SDL_Keycode sym, Uint16 mod) {
    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return (mod & KMOD_SHIFT) ? -1 : 9;
        case SDLK_ESCAPE: return 27;
        default: break;
    }
    // Ctrl with a letter types its control code, 1 to 26.
    if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z) return 1 + (sym - SDLK_a);
    return -1;
}

}  // namespace

void translateKeyDown(const SDL_KeyboardEvent& event, std::vector<TypedKey>& typed, WindowKey& windowKey) {
    windowKey = WindowKey::none;
    const SDL_Keycode sym = event.keysym.sym;
    const SDL_Scancode sc = event.keysym.scancode;
    const Uint16 mod = event.keysym.mod;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
        if (!event.repeat) windowKey = WindowKey::toggleFullscreen;
        return;
    }
    if (sym == SDLK_F11 || sym == SDLK_F12) {
        if (!event.repeat) windowKey = sym == SDLK_F11 ? WindowKey::toggleFullscreen : WindowKey::screenshot;
        return;
    }
    if (isKeypadDigitOrPoint(sc)) {
        // With Num Lock on its digit comes as text.
        if (uint8_t code = keypadNavigation(sc); code != 0 && !(mod & KMOD_NUM)) typed.push_back({0, code});
        return;
    }
    if (int ch = controlCharacter(sym, mod); ch >= 0) {
        typed.push_back({static_cast<uint8_t>(ch), 0});
    } else if (sym == SDLK_TAB) {
        typed.push_back({0, kShiftTab});
    } else if (uint8_t code = extendedCode(sym); code != 0) {
        typed.push_back({0, code});
    }
}

void translateText(const char* utf8, std::vector<TypedKey>& typed) {
    std::string_view text(utf8, std::strlen(utf8));
    size_t start = 0;
    while (start < text.size()) {
        // One character: its lead byte and the continuation bytes after it.
        size_t end = start + 1;
        while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) ++end;
        if (auto bytes = utf8ToCp437(text.substr(start, end - start)); bytes && bytes->size() == 1) {
            typed.push_back({static_cast<uint8_t>((*bytes)[0]), 0});
        }
        start = end;
    }
}

}  // namespace zm
