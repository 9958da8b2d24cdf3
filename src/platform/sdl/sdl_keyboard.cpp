#include "platform/sdl/sdl_keyboard.h"

#include <SDL.h>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"

namespace zm {

namespace {

constexpr uint8_t kShiftTab = 15, kF1 = 59;

WindowKey windowKeyOf(const SDL_Keysym& key) {
    if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT))
        return WindowKey::toggleFullscreen;
    switch (key.scancode) {
        case SDL_SCANCODE_F11: return WindowKey::toggleFullscreen;
        case SDL_SCANCODE_F12: return (key.mod & KMOD_SHIFT) ? WindowKey::rawScreenshot : WindowKey::screenshot;
        case SDL_SCANCODE_PAUSE: return WindowKey::pause;
        default: return WindowKey::none;
    }
}

std::optional<TypedKey> functionKey(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return TypedKey{0, static_cast<uint8_t>(kF1 + (sc - SDL_SCANCODE_F1))};
    return std::nullopt;
}

// A key while a name is typed: its characters come as text, so only the keys without one,
// and the control characters, are typed here.
std::optional<TypedKey> nameKey(const KeyPosition& position, Uint16 mod) {
    if (position.keypad) {
        // With Num Lock on its digit comes as text; with it off it is a navigation key.
        if (position.keyCode != 0 && !(mod & KMOD_NUM)) return TypedKey{0, position.keyCode};
        if (position.plain == 13) return TypedKey{13, 0};
        return std::nullopt;
    }
    if (position.plain == 0) return TypedKey{0, position.keyCode};
    if (position.plain == 9) return (mod & KMOD_SHIFT) ? TypedKey{0, kShiftTab} : TypedKey{9, 0};
    if (position.plain < ' ') return TypedKey{position.plain, 0};
    // Ctrl with a letter types its control code, 1 to 26, which text input never carries.
    if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && position.plain >= 'a' && position.plain <= 'z') {
        return TypedKey{static_cast<uint8_t>(position.plain - 'a' + 1), 0};
    }
    return std::nullopt;
}

}  // namespace

void translateKeyDown(const SDL_KeyboardEvent& event, KeyReading reading, const KeyBindings& bindings,
                      std::vector<TypedKey>& typed, WindowKey& windowKey) {
    windowKey = windowKeyOf(event.keysym);
    if (windowKey != WindowKey::none) {
        if (event.repeat) windowKey = WindowKey::none;
        return;
    }
    const SDL_Scancode sc = event.keysym.scancode;
    const Uint16 mod = event.keysym.mod;
    std::optional<TypedKey> key = functionKey(sc);
    if (const KeyPosition* position = positionOfUsage(static_cast<uint16_t>(sc)); position && !key) {
        const bool shift = mod & KMOD_SHIFT, ctrl = (mod & KMOD_CTRL) && !(mod & KMOD_ALT);
        switch (reading) {
            case KeyReading::commands: key = usKeyboardKey(*position, shift, ctrl); break;
            case KeyReading::play: key = bindings.inPlay(*position, shift, ctrl); break;
            case KeyReading::names: key = nameKey(*position, mod); break;
        }
    }
    if (key) typed.push_back(*key);
}

void translateText(const char* utf8, KeyReading reading, std::vector<TypedKey>& typed) {
    if (reading != KeyReading::names) return;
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
