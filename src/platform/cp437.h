#pragma once
// Code page 437, the PC's character set, and Unicode: both directions.
// The display direction shows every byte as a glyph (1..31 as the smiley, heart, arrows ...
// that the screen draws for them, 127 as the house); the typing direction takes Unicode text
// (a window's text input, a script) to the bytes the game reads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zm {

// The glyph the screen shows for a byte. Byte 0 shows as a blank.
char32_t cp437ToUnicode(uint8_t byte);

// The byte for a character, or nothing when code page 437 has no such character.
// ASCII maps to itself (controls included); the glyphs of 1..31 and 127 map back too.
std::optional<uint8_t> unicodeToCp437(char32_t codePoint);

void appendUtf8(std::string& out, char32_t codePoint);

// A string of code page 437 bytes as UTF-8 text of their glyphs.
std::string cp437ToUtf8(std::string_view bytes);

// UTF-8 text as code page 437 bytes; nothing when the text is not valid UTF-8 or holds a
// character the code page lacks.
std::optional<std::string> utf8ToCp437(std::string_view utf8);

}  // namespace zm
