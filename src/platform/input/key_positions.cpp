/*
 * Describes the keyboard as one constant table and searches it by usage number, browser code, name
 * or typed character. The searches return pointers into that table, which stay valid for the whole
 * run, or nullptr when nothing matches. usKeyboardKey then turns a position found by any of them,
 * with the state of Shift and Ctrl, into the key the game receives.
 */
#include "platform/input/key_positions.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zm {

namespace {

// The PC's key codes for keys that have no character.
constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPageDown = 81,
                  kInsert = 82, kDelete = 83, kShiftTab = 15;

// The name doubles as the plain character, so it must be a single lower-case letter. For "e" the
// shifted character is 101 - 97 + 65 = 69, "E".
constexpr KeyPosition letter(uint16_t usage, std::string_view code, std::string_view name) {
    const auto ch = static_cast<uint8_t>(name[0]);
    return {usage, code, name, ch, static_cast<uint8_t>(ch - 'a' + 'A'), 0, false};
}
constexpr KeyPosition key(uint16_t usage, std::string_view code, std::string_view name, char plain, char shifted) {
    return {usage, code, name, static_cast<uint8_t>(plain), static_cast<uint8_t>(shifted), 0, false};
}
// The plain character 0 is what makes usKeyboardKey answer with the key code.
constexpr KeyPosition noCharacter(uint16_t usage, std::string_view code, std::string_view name, uint8_t keyCode) {
    return {usage, code, name, 0, 0, keyCode, false};
}
// The character is stored as the shifted one too, and usKeyboardKey answers with it rather than
// with the key code.
constexpr KeyPosition keypad(uint16_t usage, std::string_view code, std::string_view name, char ch, uint8_t keyCode) {
    return {usage, code, name, static_cast<uint8_t>(ch), static_cast<uint8_t>(ch), keyCode, true};
}

// Entries must stay in ascending usage order, because positionOfUsage searches by halves; gaps in
// the numbers do no harm. Names and codes must not repeat in another entry, ignoring case, since
// positionNamed takes the first match.
constexpr std::array kPositions = {
    letter(4, "KeyA", "a"),
    letter(5, "KeyB", "b"),
    letter(6, "KeyC", "c"),
    letter(7, "KeyD", "d"),
    letter(8, "KeyE", "e"),
    letter(9, "KeyF", "f"),
    letter(10, "KeyG", "g"),
    letter(11, "KeyH", "h"),
    letter(12, "KeyI", "i"),
    letter(13, "KeyJ", "j"),
    letter(14, "KeyK", "k"),
    letter(15, "KeyL", "l"),
    letter(16, "KeyM", "m"),
    letter(17, "KeyN", "n"),
    letter(18, "KeyO", "o"),
    letter(19, "KeyP", "p"),
    letter(20, "KeyQ", "q"),
    letter(21, "KeyR", "r"),
    letter(22, "KeyS", "s"),
    letter(23, "KeyT", "t"),
    letter(24, "KeyU", "u"),
    letter(25, "KeyV", "v"),
    letter(26, "KeyW", "w"),
    letter(27, "KeyX", "x"),
    letter(28, "KeyY", "y"),
    letter(29, "KeyZ", "z"),
    key(30, "Digit1", "1", '1', '!'),
    key(31, "Digit2", "2", '2', '@'),
    key(32, "Digit3", "3", '3', '#'),
    key(33, "Digit4", "4", '4', '$'),
    key(34, "Digit5", "5", '5', '%'),
    key(35, "Digit6", "6", '6', '^'),
    key(36, "Digit7", "7", '7', '&'),
    key(37, "Digit8", "8", '8', '*'),
    key(38, "Digit9", "9", '9', '('),
    key(39, "Digit0", "0", '0', ')'),
    key(40, "Enter", "enter", 13, 13),
    key(41, "Escape", "esc", 27, 27),
    key(42, "Backspace", "backspace", 8, 8),
    key(43, "Tab", "tab", 9, 0),  // Shift+Tab has only a key code
    key(44, "Space", "space", ' ', ' '),
    key(45, "Minus", "-", '-', '_'),
    key(46, "Equal", "=", '=', '+'),
    key(47, "BracketLeft", "[", '[', '{'),
    key(48, "BracketRight", "]", ']', '}'),
    key(49, "Backslash", "\\", '\\', '|'),
    key(51, "Semicolon", ";", ';', ':'),
    key(52, "Quote", "'", '\'', '"'),
    key(53, "Backquote", "`", '`', '~'),
    key(54, "Comma", ",", ',', '<'),
    key(55, "Period", ".", '.', '>'),
    key(56, "Slash", "/", '/', '?'),
    noCharacter(73, "Insert", "insert", kInsert),
    noCharacter(74, "Home", "home", kHome),
    noCharacter(75, "PageUp", "pageup", kPageUp),
    noCharacter(76, "Delete", "delete", kDelete),
    noCharacter(77, "End", "end", kEnd),
    noCharacter(78, "PageDown", "pagedown", kPageDown),
    noCharacter(79, "ArrowRight", "right", kRight),
    noCharacter(80, "ArrowLeft", "left", kLeft),
    noCharacter(81, "ArrowDown", "down", kDown),
    noCharacter(82, "ArrowUp", "up", kUp),
    keypad(84, "NumpadDivide", "kp/", '/', 0),
    keypad(85, "NumpadMultiply", "kp*", '*', 0),
    keypad(86, "NumpadSubtract", "kp-", '-', 0),
    keypad(87, "NumpadAdd", "kp+", '+', 0),
    keypad(88, "NumpadEnter", "kpenter", 13, 0),
    keypad(89, "Numpad1", "kp1", '1', kEnd),
    keypad(90, "Numpad2", "kp2", '2', kDown),
    keypad(91, "Numpad3", "kp3", '3', kPageDown),
    keypad(92, "Numpad4", "kp4", '4', kLeft),
    keypad(93, "Numpad5", "kp5", '5', 0),
    keypad(94, "Numpad6", "kp6", '6', kRight),
    keypad(95, "Numpad7", "kp7", '7', kHome),
    keypad(96, "Numpad8", "kp8", '8', kUp),
    keypad(97, "Numpad9", "kp9", '9', kPageUp),
    keypad(98, "Numpad0", "kp0", '0', kInsert),
    keypad(99, "NumpadDecimal", "kp.", '.', kDelete),
};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // Given both ends, std::equal also compares the lengths, so "kp" does not match "kp8". The
    // casts matter because tolower is undefined for negative values, which bytes above 127 can be
    // as plain char.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::span<const KeyPosition> keyPositions() { return kPositions; }

const KeyPosition* positionOfUsage(uint16_t usage) {
    auto it = std::lower_bound(kPositions.begin(), kPositions.end(), usage,
                               [](const KeyPosition& p, uint16_t u) { return p.usage < u; });
    // lower_bound gives the first entry not below the usage, which may be a different key: 50 is
    // not in the table and lands on 51, so equality must be checked. A usage above 99 gives the
    // end, which must not be dereferenced.
    return it != kPositions.end() && it->usage == usage ? &*it : nullptr;
}

// The code must match exactly, case included, unlike in positionNamed.
const KeyPosition* positionOfCode(std::string_view code) {
    auto it =
        std::find_if(kPositions.begin(), kPositions.end(), [code](const KeyPosition& p) { return p.code == code; });
    return it == kPositions.end() ? nullptr : &*it;
}

const KeyPosition* positionNamed(std::string_view name) {
    auto it = std::find_if(kPositions.begin(), kPositions.end(), [name](const KeyPosition& p) {
        return sameIgnoringCase(p.name, name) || sameIgnoringCase(p.code, name);
    });
    return it == kPositions.end() ? nullptr : &*it;
}

// shift is written on every call, also when the result is nullptr.
const KeyPosition* positionTyping(std::string_view key, bool& shift) {
    shift = false;
    // An empty string and a character of several bytes, such as "é" in UTF-8, come this way too
    // and match no code. The limit on plain lets through Enter, Tab and the arrows (0) but refuses
    // "KeyA" and "Space", which are codes and not what such a key reports.
    if (key.size() != 1) {
        const KeyPosition* named = positionOfCode(key);
        // The keys whose KeyboardEvent.key is their code; the keypad's are never told apart so.
        return named && !named->keypad && named->plain < ' ' ? named : nullptr;
    }
    const auto ch = static_cast<uint8_t>(key[0]);
    for (const KeyPosition& p : kPositions) {
        // Without the lower limit a 0 byte would match the plain 0 of the Insert key.
        if (p.keypad || ch < ' ') continue;
        if (p.plain == ch) return &p;
        // Tested after plain, so the space bar, which has the same character twice, leaves shift
        // false. "+" gives the "=" key with shift set, and usKeyboardKey turns that pair back into
        // "+".
        if (p.shifted == ch) {
            shift = true;
            return &p;
        }
    }
    return nullptr;
}

TypedKey usKeyboardKey(const KeyPosition& position, bool shift, bool ctrl) {
    const bool isLetter = position.plain >= 'a' && position.plain <= 'z';
    // Ctrl with a letter types its control code, 1 to 26.
    if (ctrl && isLetter) return TypedKey{static_cast<uint8_t>(position.plain - 'a' + 1), 0};
    // Has to come before the test of ch below, or an arrow key, whose characters are both 0, would
    // be taken for Shift+Tab.
    if (position.plain == 0) return TypedKey{0, position.keyCode};
    const uint8_t ch = shift && !position.keypad ? position.shifted : position.plain;
    // Only Tab gets here with 0: it is the one entry with a plain character and no shifted one.
    if (ch == 0) return TypedKey{0, kShiftTab};
    return TypedKey{ch, 0};
}

}  // namespace zm
