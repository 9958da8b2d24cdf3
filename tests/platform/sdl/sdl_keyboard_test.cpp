/*
 * Checks how SDL's text events and key presses become the keys the game reads. Text goes through
 * translateText, which turns UTF-8 into code page 437 bytes; presses go through translateKeyDown,
 * which yields typed keys or an action for the window. The KeyReading passed to both decides which
 * of the two supplies a character: text while a name is typed, the key's position for commands and
 * play. So a press that SDL reports both ways is typed once. The tests are tables of cases, each
 * run with fresh output.
 */
#include "platform/sdl/sdl_keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace zm {
namespace {

// Flattens the typed keys to numbers, so that a case can list plain bytes. Text yields characters,
// so a key with a code here is a failure.
std::vector<int> typed(const char* utf8, KeyReading reading = KeyReading::names) {
    std::vector<TypedKey> keys;
    translateText(utf8, reading, keys);
    std::vector<int> out;
    for (TypedKey k : keys) {
        EXPECT_EQ(k.code, 0);
        out.push_back(k.ch);
    }
    return out;
}

TEST(WindowTextInput, CharactersOfANameArriveAsCodePage437Bytes) {
    struct Case {
        const char* utf8;
        std::vector<int> bytes;
    };
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\xA9a" would be one escape, not a byte and the letter a.
    const Case cases[] = {
        {"q", {'q'}},
        {"\xC3\xA9", {130}},  // e acute
        {"\xC3\xA9"
         "a\xC3\xBC",
         {130, 'a', 129}},     // several characters in one event
        {"\xE2\x82\xAC", {}},  // the euro sign: the code page has none
        {"a\xE2\x82\xAC"
         "b",
         {'a', 'b'}},         // only the missing one is dropped
        {"\xC2\xA3", {156}},  // pound
        {"\xC2\xA2\xC2\xA5\xC2\xBB", {155, 157, 175}},
        {"\xF0\x9F\x98\x80", {}},  // an emoji, four bytes
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typed(c.utf8), c.bytes) << c.utf8;
    }
}

// In these readings the key press already gives the character, so text taken as well would type it
// twice.
TEST(WindowTextInput, CommandsTakeNoTextOnlyKeyPositions) {
    EXPECT_EQ(typed("c", KeyReading::commands), std::vector<int>{});
    EXPECT_EQ(typed("8", KeyReading::play), std::vector<int>{});
}

// The zeroed event has repeat at 0, which makes it a first press; a test of held keys sets repeat
// itself.
SDL_KeyboardEvent keyDown(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod) {
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.state = SDL_PRESSED;
    e.keysym.scancode = sc;
    e.keysym.sym = sym;
    e.keysym.mod = mod;
    return e;
}

// A typed key has either a character or a code, and the other field is 0: ch('8') is the character
// 8, code(72) the up arrow.
constexpr TypedKey ch(char c) { return {static_cast<uint8_t>(c), 0}; }
constexpr TypedKey code(uint8_t k) { return {0, k}; }

TEST(WindowKeys, CommandsAreReadByPositionAsTheUsKeyboardTypedThem) {
    using R = KeyReading;
    struct Case {
        const char* what;
        SDL_Scancode sc;
        SDL_Keycode sym;  // what the player's layout makes of the key
        Uint16 mod;
        R reading;
        std::vector<TypedKey> keys;
    };
    // The scancode picks the US character and only the modifiers alter it. The Russian c has the
    // symbol 0x441 but the position of C, so it gives 'c'; Shift makes that 'C', and Ctrl makes it
    // 3, the low five bits of 'c' (0x63).
    const Case cases[] = {
        {"French top-row 8 types an underscore", SDL_SCANCODE_8, '_', 0, R::play, {ch('8')}},
        {"French top-row 2 types e acute", SDL_SCANCODE_2, 0xE9, 0, R::play, {ch('2')}},
        {"Russian c", SDL_SCANCODE_C, 0x441, 0, R::commands, {ch('c')}},
        {"German y is the US z", SDL_SCANCODE_Y, 'z', 0, R::commands, {ch('y')}},
        {"Caps Lock changes no command", SDL_SCANCODE_E, 'e', KMOD_CAPS, R::play, {ch('e')}},
        {"Shift+c is still C", SDL_SCANCODE_C, 'c', KMOD_LSHIFT, R::commands, {ch('C')}},
        {"Shift+= is +", SDL_SCANCODE_EQUALS, '=', KMOD_RSHIFT, R::play, {ch('+')}},
        {"keypad + ", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, R::play, {ch('+')}},
        {"keypad 8 without Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, R::play, {ch('8')}},
        {"keypad 4 with Num Lock and Shift", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM | KMOD_SHIFT, R::play, {ch('4')}},
        {"Space at the prompt", SDL_SCANCODE_SPACE, ' ', 0, R::commands, {ch(' ')}},
        {"Ctrl+c types its control code", SDL_SCANCODE_C, 'c', KMOD_LCTRL, R::commands, {ch(3)}},
        {"an arrow has no character", SDL_SCANCODE_UP, SDLK_UP, 0, R::play, {code(72)}},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, R::commands, {code(59)}},
        {"a key the US keyboard lacks", SDL_SCANCODE_NONUSBACKSLASH, '<', 0, R::play, {}},
        // Names: characters come as text; only keys without one, and controls, come here.
        {"a letter of a name", SDL_SCANCODE_E, 'e', 0, R::names, {}},
        {"Enter ends a name", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, R::names, {ch(13)}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, R::names, {ch(13)}},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, R::names, {ch(8)}},
        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, R::names, {code(75)}},
        {"keypad . without Num Lock is Delete", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, R::names, {code(83)}},
        {"keypad 4 with Num Lock comes as text", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM, R::names, {}},
        {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, R::names, {code(15)}},
    };
    const KeyBindings bindings;
    for (const Case& c : cases) {
        std::vector<TypedKey> keys;
        WindowKey windowKey = WindowKey::none;
        translateKeyDown(keyDown(c.sc, c.sym, c.mod), c.reading, bindings, keys, windowKey);
        EXPECT_EQ(keys, c.keys) << c.what;
        EXPECT_EQ(windowKey, WindowKey::none) << c.what;
    }
}

TEST(WindowKeys, ThePlatformsOwnKeysAreNeverTypedAndNotRepeated) {
    struct Case {
        SDL_Scancode sc;
        SDL_Keycode sym;
        Uint16 mod;
        WindowKey windowKey;
    };
    const Case cases[] = {
        {SDL_SCANCODE_F11, SDLK_F11, 0, WindowKey::toggleFullscreen},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, WindowKey::toggleFullscreen},
        {SDL_SCANCODE_F12, SDLK_F12, 0, WindowKey::screenshot},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, WindowKey::pause},
    };
    const KeyBindings bindings;
    for (const Case& c : cases) {
        // The reading must make no difference: Enter types 13 in a name, but with Alt held it
        // types nothing and switches fullscreen.
        for (KeyReading reading : {KeyReading::commands, KeyReading::play, KeyReading::names}) {
            SDL_KeyboardEvent e = keyDown(c.sc, c.sym, c.mod);
            std::vector<TypedKey> keys;
            WindowKey windowKey = WindowKey::none;
            translateKeyDown(e, reading, bindings, keys, windowKey);
            EXPECT_EQ(windowKey, c.windowKey) << c.sc;
            EXPECT_TRUE(keys.empty()) << c.sc;
            // The window key still holds the action of the first press, so a held key passes only
            // if the call sets it back to none. Otherwise holding F11 would flip the window over
            // and over.
            e.repeat = 1;
            translateKeyDown(e, reading, bindings, keys, windowKey);
            EXPECT_EQ(windowKey, WindowKey::none) << c.sc;
            EXPECT_TRUE(keys.empty()) << c.sc;
        }
    }
}

TEST(WindowKeys, InPlayABoundKeyTypesItsPlayersSteeringKeyAndTheOldOnesNothing) {
    KeyBindings bindings;
    std::string error;
    // The four names stand for up, left, right and down, as player 2's list spells out. So w comes
    // out as player 1's 'e' and s as 'c', while the left arrow comes out as player 2's '4'.
    bindings.bind(1, *KeyBindings::parse("w a d s", error));
    bindings.bind(2, *KeyBindings::parse("up left right down", error));
    struct Case {
        SDL_Scancode sc;
        Uint16 mod;
        KeyReading reading;
        std::vector<TypedKey> keys;
    };
    // Once a player has other keys, the old ones (e and c, or 8 on either part of the keyboard)
    // must fall silent in play, or they would go on steering. A key that steers nobody, such as q,
    // passes through.
    const Case cases[] = {
        {SDL_SCANCODE_W, 0, KeyReading::play, {ch('e')}},
        {SDL_SCANCODE_S, 0, KeyReading::play, {ch('c')}},
        {SDL_SCANCODE_W, KMOD_SHIFT, KeyReading::play, {ch('E')}},  // ignored by the game, as Shift+e was
        {SDL_SCANCODE_E, 0, KeyReading::play, {}},
        {SDL_SCANCODE_C, 0, KeyReading::play, {}},
        {SDL_SCANCODE_LEFT, 0, KeyReading::play, {ch('4')}},
        {SDL_SCANCODE_8, 0, KeyReading::play, {}},
        {SDL_SCANCODE_KP_8, 0, KeyReading::play, {}},
        {SDL_SCANCODE_Q, 0, KeyReading::play, {ch('q')}},
        // Bindings are for play: the title page's c and the names' arrows are as ever.
        {SDL_SCANCODE_C, 0, KeyReading::commands, {ch('c')}},
        {SDL_SCANCODE_W, 0, KeyReading::commands, {ch('w')}},
        {SDL_SCANCODE_LEFT, 0, KeyReading::names, {code(75)}},
    };
    for (const Case& c : cases) {
        std::vector<TypedKey> keys;
        WindowKey windowKey = WindowKey::none;
        // The symbol is 0 in each case, so a binding has to be found by the scancode alone.
        translateKeyDown(keyDown(c.sc, 0, c.mod), c.reading, bindings, keys, windowKey);
        EXPECT_EQ(keys, c.keys) << SDL_GetScancodeName(c.sc);
    }
}

}  // namespace
}  // namespace zm
