/*
 * Converts a high-score entry between typed name, memory and stored bytes; encodeRecord and
 * decodeRecord use the same offsets and must change together.
 */
#include "scores/high_score_entry.h"

#include <algorithm>

namespace zm {

std::string HighScoreEntry::name() const {
    int length = std::min<int>(nameLength, kNameCapacity);
    return std::string(nameBytes.begin(), nameBytes.begin() + length);
}

HighScoreEntry HighScoreEntry::fromTypedName(const std::string& typed, int32_t score) {
    HighScoreEntry entry;
    entry.nameLength = kNameCapacity;
    entry.nameBytes.fill(' ');
    // The spaces must be filled in first, as this overwrites only as many as were typed;
    // characters past the tenth are dropped.
    std::copy_n(typed.begin(), std::min<size_t>(typed.size(), kNameCapacity), entry.nameBytes.begin());
    entry.score = score;
    return entry;
}

HighScoreRecord encodeRecord(const HighScoreEntry& entry) {
    HighScoreRecord record{};
    record[0] = entry.nameLength;
    std::copy(entry.nameBytes.begin(), entry.nameBytes.end(), record.begin() + 1);
    uint32_t bits = static_cast<uint32_t>(entry.score);
    // Lowest byte first, into bytes 11 to 14: a score of 1000 (0x3E8) is stored as E8 03 00 00.
    for (int i = 0; i < 4; ++i) record[1 + kNameCapacity + i] = static_cast<uint8_t>(bits >> (8 * i));
    return record;
}

HighScoreEntry decodeRecord(const HighScoreRecord& record) {
    HighScoreEntry entry;
    entry.nameLength = record[0];
    std::copy_n(record.begin() + 1, kNameCapacity, entry.nameBytes.begin());
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(record[1 + kNameCapacity + i]) << (8 * i);
    entry.score = static_cast<int32_t>(bits);
    return entry;
}

}  // namespace zm
