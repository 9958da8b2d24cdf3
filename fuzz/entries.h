#pragma once
// The fuzz targets' bodies. Each takes one input and returns an empty string, or what went
// wrong; libFuzzer's targets abort on a non-empty answer, and the corpus test expects none.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zm::fuzz {

// Bytes 0..3 and 4..7: the players' scores (little-endian); byte 8: the number of keys
// (bit 7 set: no high-score file at all); then those keys, then the file's contents.
std::string highScores(const uint8_t* data, size_t size);

// The text of a headless script.
std::string script(const uint8_t* data, size_t size);

// Byte 0 picks the screen (title page, start prompt, name entry); for the name entry bytes 1
// and 2 pick the maximum length and the row; the rest is keys (0 then a code: an extended key).
std::string textScreens(const uint8_t* data, size_t size);

// Bytes 0..5: colour or mono and sound (bits 0, 1), the level before the first, the speed,
// both players' lives, and (128 and above) how few dots to leave on the first level, the
// others counted as eaten; then keys for the ticks, 0xFF n moving on n + 1 ticks.
std::string play(const uint8_t* data, size_t size);

}  // namespace zm::fuzz

namespace zm::fuzz {

// Byte 0 picks the side that reads (bit 0: the host reads a guest's message, else the guest a
// host's); the rest is one message off the network. What decodes must encode to the same bytes,
// and a decoded update carried out on a guest's screens must copy on to another one exactly.
std::string wire(const uint8_t* data, size_t size);

}  // namespace zm::fuzz
