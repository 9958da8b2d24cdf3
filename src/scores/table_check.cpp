/*
 * Judges a table by its length alone, without decoding a record.
 */
#include "scores/table_check.h"

#include "scores/high_score_entry.h"

namespace zm {

std::string tableFault(std::string_view bytes) {
    // 150 bytes are ten whole records and pass; 40 bytes are two records and 10 over; 165 bytes
    // divide evenly but make eleven records, one too many.
    const size_t records = bytes.size() / kRecordSize, over = bytes.size() % kRecordSize;
    if (over != 0) {
        return "it ends in the middle of a record (" + std::to_string(bytes.size()) +
               " bytes: " + std::to_string(records) + " whole records of " + std::to_string(kRecordSize) +
               " bytes and " + std::to_string(over) + " over)";
    }
    if (records > static_cast<size_t>(kTableSize)) {
        return "it holds " + std::to_string(records) + " records, and a table has " + std::to_string(kTableSize) +
               " at most";
    }
    return {};
}

}  // namespace zm
