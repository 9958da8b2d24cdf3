/*
 * Cuts the text first and escapes it after, so 80 control bytes come out as 320 characters.
 */
#include "platform/shown_text.h"

#include <cstdio>

namespace zm {

std::string shownText(std::string_view text) {
    const bool cut = text.size() > kLongestShownText;
    if (cut) {
        // Steps back over UTF-8 continuation bytes: with a two-byte character at 79 and 80, end
        // becomes 79 and the character is dropped whole.
        size_t end = kLongestShownText;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text = text.substr(0, end);
    }
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return cut ? out + "..." : out;
}

}  // namespace zm
