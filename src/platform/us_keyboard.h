#pragma once
// The characters of a US keyboard with Caps Lock off, by key position. Positions are USB HID
// keyboard usages (the numbering SDL's scancodes and the browser's KeyboardEvent.code names
// both follow), so a key types what the game expects wherever the player's layout puts it.
#include <cstdint>
#include <optional>

namespace zm {

struct UsKey {
    char plain;
    char shifted;
};

// The key at a HID usage, or nothing for keys without a character (arrows, F keys, Enter...)
// and for usages beyond the main block and the keypad. The keypad's digits and point are
// here too; whether Num Lock makes them digits is the caller's business.
std::optional<UsKey> usKeyAt(int hidUsage);

// The character a US keyboard types at that position.
inline std::optional<char> usCharacterAt(int hidUsage, bool shift) {
    std::optional<UsKey> key = usKeyAt(hidUsage);
    if (!key) return std::nullopt;
    return shift ? key->shifted : key->plain;
}

}  // namespace zm
