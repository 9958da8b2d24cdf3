#pragma once
// A small line editor on the text screen: typing inserts at a movable cursor, Left and Right
// move it, Delete and Backspace remove, and the end key returns the text. The caller has
// already drawn the empty field in the fill character.
#include <cstdint>
#include <string>

namespace zm {

class Platform;

// maxLength 1..10. Returns the text (code page 437 bytes) when the end key is read.
std::string editLine(Platform& platform, int16_t maxLength, uint8_t column, uint8_t row, uint8_t endKey, uint8_t fill);

}  // namespace zm
