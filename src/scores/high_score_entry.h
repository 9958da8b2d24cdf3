#pragma once
// One record of the high-score file and its 15-byte layout: the name's length byte, ten
// code page 437 characters, the score as a signed 32-bit little-endian number.
#include <array>
#include <cstdint>
#include <string>

namespace zm {

inline constexpr int kNameCapacity = 10;
inline constexpr int kRecordSize = 1 + kNameCapacity + 4;
inline constexpr int kTableSize = 10;

using HighScoreRecord = std::array<uint8_t, kRecordSize>;

struct HighScoreEntry {
    // Kept as stored: a record read and written back keeps every byte, even those
    // beyond the name's length.
    uint8_t nameLength = 0;
    std::array<uint8_t, kNameCapacity> nameBytes{};
    int32_t score = 0;

    // The name at its stored length. A length byte above 10 (never written by the game)
    // is read as 10.
    std::string name() const;
    // The typed name padded with spaces to ten characters, length byte 10.
    static HighScoreEntry fromTypedName(const std::string& typed, int32_t score);

    bool operator==(const HighScoreEntry&) const = default;
};

HighScoreRecord encodeRecord(const HighScoreEntry& entry);
HighScoreEntry decodeRecord(const HighScoreRecord& record);

}  // namespace zm
