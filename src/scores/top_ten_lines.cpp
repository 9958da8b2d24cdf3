/*
 * Formats up to ten records as text lines, ranked by their order in the file without sorting.
 */
#include "scores/top_ten_lines.h"

#include <algorithm>
#include <cstdio>

#include "scores/high_score_entry.h"

namespace zm {

std::vector<std::string> topTenLines(std::string_view table) {
    std::vector<std::string> lines;
    HighScoreRecord record{};
    // With 40 bytes, the records at 0 and 15 fit; the one at 30 would need 45.
    for (size_t at = 0; lines.size() < kTableSize && at + kRecordSize <= table.size(); at += kRecordSize) {
        std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, record.begin());
        const HighScoreEntry entry = decodeRecord(record);
        std::string name = entry.name();
        // Pads names stored shorter than ten characters, so the scores line up.
        name.resize(kNameCapacity, ' ');
        char rank[8];
        std::snprintf(rank, sizeof rank, "%2zu. ", lines.size() + 1);
        char score[16];
        std::snprintf(score, sizeof score, "%10d", static_cast<int>(entry.score));
        lines.push_back(rank + name + "  " + score);
    }
    return lines;
}

}  // namespace zm
