#pragma once
// Keys written back as the text of a script's keys line, so that a soak run's key stream can
// be saved and replayed: what the parser reads back is exactly the keys typed.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/script/script.h"

namespace zm::soak {

inline std::string extendedKeyName(uint8_t code) {
    switch (code) {
        case 72: return "up";
        case 75: return "left";
        case 77: return "right";
        case 80: return "down";
        case 71: return "home";
        case 79: return "end";
        case 73: return "pgup";
        case 81: return "pgdn";
        case 82: return "ins";
        case 83: return "del";
        default: break;
    }
    if (code >= 59 && code <= 68) return "f" + std::to_string(code - 58);
    return {};
}

// Every key of a character 1..255, and every extended key the script can name, has a
// spelling; returns false for a key that has none (an extended code without a name).
inline bool appendKey(std::string& out, const TypedKey& key) {
    if (key.ch == 0) {
        std::string name = extendedKeyName(key.code);
        if (name.empty()) return false;
        out += "<" + name + ">";
        return true;
    }
    switch (key.ch) {
        case ' ': out += "<space>"; return true;
        case 13: out += "<enter>"; return true;
        case 8: out += "<bs>"; return true;
        case 9: out += "<tab>"; return true;
        case 27: out += "<esc>"; return true;
        case '<': out += "<lt>"; return true;
        case '#': out += "<hash>"; return true;
        default: break;
    }
    // The other controls as the glyphs the screen shows for them, which read back as the controls.
    appendUtf8(out, cp437ToUnicode(key.ch));
    return true;
}

inline std::string keysLine(int64_t ms, const std::vector<TypedKey>& keys) {
    std::string line = std::to_string(ms) + " keys ";
    for (const TypedKey& k : keys) appendKey(line, k);
    return line;
}

}  // namespace zm::soak
