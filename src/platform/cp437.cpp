/*
 * Converts between code page 437 bytes and Unicode, with one 256-entry glyph table serving both
 * directions. Going out, a byte indexes the table and its glyph is encoded as UTF-8. Coming in,
 * UTF-8 is decoded one character at a time and looked up by searching the table, and the first
 * malformed or unmappable character makes the whole conversion return nothing. Bytes sent out and
 * back come home unchanged, except byte 0, which shows as a blank and so returns as 32.
 */
#include "platform/cp437.h"

#include <array>

namespace zm {

namespace {

// The glyph of every byte, in code order.
// clang-format off
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00: the controls, drawn as pictures
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20..0x7E: ASCII
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80: accented letters and currency
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0: shades and box drawing
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0: Greek and mathematics
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

}  // namespace

char32_t cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

std::optional<uint8_t> unicodeToCp437(char32_t codePoint) {
    // ASCII is answered before the table is searched, so a control such as 13 stays 13 although
    // the table holds a picture for that byte.
    if (codePoint < 0x80) return static_cast<uint8_t>(codePoint);
    for (int b = 1; b < 256; ++b) {
        // These entries are ASCII and were answered above. 127 is still searched, because its
        // glyph is the house, U+2302.
        if (b >= 0x20 && b < 0x7F) continue;
        if (kGlyphs[b] == codePoint) return static_cast<uint8_t>(b);
    }
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // For é, U+00E9: 0xE9 >> 6 is 3 and the low six bits are 0x29, which gives the bytes C3
        // A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    // The table's glyphs all lie below U+10000, so none takes more than three bytes and the string
    // need not grow.
    out.reserve(bytes.size() * 3);
    for (char c : bytes) appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

namespace {

// Decodes one character from the front of text; nothing for a malformed, overlong or
// surrogate sequence.
std::optional<char32_t> takeUtf8(std::string_view& text) {
    // The text must not be empty here; the loop in utf8ToCp437 sees to that. The front is removed
    // only on success.
    const auto lead = static_cast<uint8_t>(text[0]);
    int extra = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        text.remove_prefix(1);
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < static_cast<size_t>(extra) + 1) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the least value 0x80 that needs two bytes, so they are
    // refused as overlong.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    text.remove_prefix(static_cast<size_t>(extra) + 1);
    return cp;
}

}  // namespace

std::optional<std::string> utf8ToCp437(std::string_view utf8) {
    std::string out;
    // Each decoded character shortens the text by at least one byte, so the loop ends. Empty text
    // gives an empty string, not nothing.
    while (!utf8.empty()) {
        std::optional<char32_t> cp = takeUtf8(utf8);
        if (!cp) return std::nullopt;
        std::optional<uint8_t> byte = unicodeToCp437(*cp);
        if (!byte) return std::nullopt;
        out += static_cast<char>(*byte);
    }
    return out;
}

}  // namespace zm
