#pragma once
// Keys by their place on the keyboard. The game's command keys are read by position, as the
// PC's US keyboard with Caps Lock off typed them, whatever layout the player has; names are
// still typed as characters. A position is the key's USB usage number (SDL's scancodes are
// these numbers; a browser's KeyboardEvent.code names the same keys), and this table gives
// what the US keyboard typed there, plain and with Shift.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/typed_key.h"

namespace zm {

struct KeyPosition {
    uint16_t usage;         // USB usage number (page 7), SDL's scancode
    std::string_view code;  // the browser's KeyboardEvent.code
    std::string_view name;  // what settings and options call it: its US character, or a word
    uint8_t plain;          // the US character, 0 for a key without one
    uint8_t shifted;        // with Shift
    uint8_t keyCode;        // the PC key code of a key without a character; on the keypad, its
                            // key with Num Lock off
    bool keypad;            // Num Lock and Shift do not change what a keypad key types as a command
};

// Every position the game reads commands from, in usage order.
std::span<const KeyPosition> keyPositions();

// nullptr when the position is not in the table (function keys, modifiers, keys the US
// keyboard does not have).
const KeyPosition* positionOfUsage(uint16_t usage);
const KeyPosition* positionOfCode(std::string_view code);
// By its name ("e", "8", "kp8", "left") or its KeyboardEvent.code ("KeyE"); letters and
// words in any case.
const KeyPosition* positionNamed(std::string_view name);

// Where the US keyboard has a key that says only what it types (an on-screen keyboard's, which
// has no position): a character ("c", "C", "+", " ") at the main block's key typing it, *shift
// set when it is the shifted one there; a key without a character by its KeyboardEvent.key
// ("Enter", "Backspace", "ArrowLeft"). nullptr for anything else ("é", "Unidentified").
const KeyPosition* positionTyping(std::string_view key, bool& shift);

// What the key types as a command on the US keyboard with Caps Lock off: its character (the
// shifted one with Shift, but never on the keypad), a control code with Ctrl and a letter, or
// 0 and its key code (Shift+Tab: 0 and 15).
TypedKey usKeyboardKey(const KeyPosition& position, bool shift, bool ctrl);

}  // namespace zm
