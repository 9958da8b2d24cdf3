#include "platform/web/dom_keyboard.h"

#include <string_view>

#include "platform/cp437.h"

namespace zm {

namespace {

constexpr uint8_t kF1 = 59;

// F1 to F10 by KeyboardEvent.code; 0 for any other.
int functionKeyNumber(std::string_view code) {
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
    int n = 0;
    for (char c : code.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n <= 10 ? n : 0;
}

// The one character of the layout a press types, if code page 437 has it.
std::optional<TypedKey> layoutCharacter(const std::string& utf8) {
    std::optional<std::string> bytes = utf8ToCp437(utf8);
    if (!bytes || bytes->size() != 1 || static_cast<uint8_t>((*bytes)[0]) < ' ') return std::nullopt;
    return TypedKey{static_cast<uint8_t>((*bytes)[0]), 0};
}

// A key while a name is typed: the character the player's layout gives; keys without one, and
// the control characters, as the US keyboard typed them. A key whose character follows as text
// of its own (and a dead key, or one an input method takes) is nothing by itself.
std::optional<TypedKey> nameKey(const browser::DomKey& press, const KeyPosition* position, bool shift) {
    if (press.typesText) return std::nullopt;
    const std::string& character = press.key;
    if (!position) return press.ctrl ? std::nullopt : layoutCharacter(character);
    if (position->keypad && position->plain != 13) {
        // With Num Lock off the browser reports the navigation key, not the digit.
        if (std::optional<TypedKey> ch = layoutCharacter(character)) return ch;
        return position->keyCode != 0 ? std::optional(TypedKey{0, position->keyCode}) : std::nullopt;
    }
    if (position->plain == 0) return TypedKey{0, position->keyCode};
    if (position->plain < ' ') return usKeyboardKey(*position, shift, false);
    if (press.ctrl) {
        const bool letter = position->plain >= 'a' && position->plain <= 'z';
        return letter ? std::optional(usKeyboardKey(*position, shift, true)) : std::nullopt;
    }
    return layoutCharacter(character);
}

// A command or a steering key from its position.
std::optional<TypedKey> positionKey(const KeyPosition& position, bool shift, bool ctrl, KeyReading reading,
                                    const KeyBindings& bindings) {
    if (reading == KeyReading::play) return bindings.inPlay(position, shift, ctrl);
    return usKeyboardKey(position, shift, ctrl);
}

// Text outside names (an on-screen keyboard that gives only the text it typed): each character
// as the US keyboard's key typing it. Names take it as the characters themselves; a new line is
// the Enter key.
std::optional<TypedKey> textKey(const std::string& text, KeyReading reading, const KeyBindings& bindings) {
    if (text == "\n" || text == "\r") return TypedKey{13, 0};
    if (reading == KeyReading::names) return layoutCharacter(text);
    bool shift = false;
    const KeyPosition* position = positionTyping(text, shift);
    if (!position || position->plain < ' ') return std::nullopt;
    return positionKey(*position, shift, false, reading, bindings);
}

}  // namespace

std::optional<TypedKey> translateDomKey(const browser::DomKey& press, KeyReading reading, const KeyBindings& bindings) {
    if (!press.text.empty()) return textKey(press.text, reading, bindings);
    // A key with no position (from an on-screen or virtual keyboard) goes by what it types.
    const bool placed = !press.code.empty();
    if (int n = functionKeyNumber(placed ? press.code : press.key); n > 0) {
        return TypedKey{0, static_cast<uint8_t>(kF1 + n - 1)};
    }
    bool shift = press.shift;
    const KeyPosition* position = placed ? positionOfCode(press.code) : positionTyping(press.key, shift);
    if (reading == KeyReading::names) return nameKey(press, position, shift);
    if (!position) return std::nullopt;
    return positionKey(*position, shift, press.ctrl, reading, bindings);
}

}  // namespace zm
