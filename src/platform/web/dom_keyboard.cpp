#include "platform/web/dom_keyboard.h"

#include <array>
#include <string_view>

#include "platform/cp437.h"
#include "platform/us_keyboard.h"

namespace zm {

namespace {

// The PC's key codes for keys that have no character.
constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPageDown = 81,
                  kInsert = 82, kDelete = 83, kF1 = 59, kShiftTab = 15;

struct Named {
    std::string_view name;
    uint8_t value;
};

// KeyboardEvent.key of the keys without a character (Num Lock off turns the keypad's
// digits into these too).
constexpr std::array kExtendedKeys = {
    Named{"Home", kHome},        Named{"ArrowUp", kUp},    Named{"PageUp", kPageUp},  Named{"ArrowLeft", kLeft},
    Named{"ArrowRight", kRight}, Named{"End", kEnd},       Named{"ArrowDown", kDown}, Named{"PageDown", kPageDown},
    Named{"Insert", kInsert},    Named{"Delete", kDelete},
};

constexpr std::array kControlKeys = {
    Named{"Enter", 13},
    Named{"Backspace", 8},
    Named{"Escape", 27},
};

// KeyboardEvent.code names and the HID usages of those positions.
constexpr std::array kPositions = {
    Named{"Space", 44},          Named{"Minus", 45},        Named{"Equal", 46},          Named{"BracketLeft", 47},
    Named{"BracketRight", 48},   Named{"Backslash", 49},    Named{"IntlHash", 50},       Named{"Semicolon", 51},
    Named{"Quote", 52},          Named{"Backquote", 53},    Named{"Comma", 54},          Named{"Period", 55},
    Named{"Slash", 56},          Named{"NumpadDivide", 84}, Named{"NumpadMultiply", 85}, Named{"NumpadSubtract", 86},
    Named{"NumpadAdd", 87},      Named{"Numpad1", 89},      Named{"Numpad2", 90},        Named{"Numpad3", 91},
    Named{"Numpad4", 92},        Named{"Numpad5", 93},      Named{"Numpad6", 94},        Named{"Numpad7", 95},
    Named{"Numpad8", 96},        Named{"Numpad9", 97},      Named{"Numpad0", 98},        Named{"NumpadDecimal", 99},
    Named{"IntlBackslash", 100},
};

template <size_t N>
int find(const std::array<Named, N>& table, std::string_view name) {
    for (const Named& n : table) {
        if (n.name == name) return n.value;
    }
    return -1;
}

// The HID usage of a KeyboardEvent.code, or -1.
int usageOf(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return 4 + (code[3] - 'A');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
        return code[5] == '0' ? 39 : 30 + (code[5] - '1');
    }
    return find(kPositions, code);
}

// The function keys F1 to F10; -1 for any other.
int functionKey(std::string_view key) {
    if (key.size() < 2 || key[0] != 'F') return -1;
    int n = 0;
    for (char c : key.substr(1)) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 10 ? n : -1;
}

}  // namespace

std::vector<ScriptKey> translateDomKey(const browser::DomKey& press, bool byPosition) {
    const std::string_view key = press.key;
    if (int ch = find(kControlKeys, key); ch >= 0) return {{static_cast<uint8_t>(ch), 0}};
    if (key == "Tab") return {press.shift ? ScriptKey{0, kShiftTab} : ScriptKey{9, 0}};
    if (int code = find(kExtendedKeys, key); code >= 0) return {{0, static_cast<uint8_t>(code)}};
    if (int n = functionKey(key); n > 0) return {{0, static_cast<uint8_t>(kF1 + n - 1)}};
    // Ctrl with a letter types its control code, 1 to 26, by position.
    if (press.ctrl) {
        int usage = usageOf(press.code);
        if (usage >= 4 && usage <= 29) return {{static_cast<uint8_t>(1 + usage - 4), 0}};
        return {};
    }
    // A keypad digit with Num Lock on types the digit in either case; off, it came as a
    // navigation key above, or as nothing (the keypad 5).
    if (byPosition || press.code.rfind("Numpad", 0) == 0) {
        if (std::optional<char> ch = usCharacterAt(usageOf(press.code), press.shift)) {
            if (press.code.rfind("Numpad", 0) == 0 && key.size() != 1) return {};
            return {{static_cast<uint8_t>(*ch), 0}};
        }
        if (byPosition) return {};
    }
    // A character of the layout: one Unicode character that code page 437 has.
    if (std::optional<std::string> bytes = utf8ToCp437(key); bytes && bytes->size() == 1) {
        return {{static_cast<uint8_t>((*bytes)[0]), 0}};
    }
    return {};
}

}  // namespace zm
