/*
 * Pins tableFault's answer for byte strings of chosen lengths: empty for a table, otherwise the
 * exact sentence with its counts.
 */
#include "scores/table_check.h"

#include <gtest/gtest.h>
#include <string>

#include "scores/high_score_entry.h"

namespace zm {
namespace {

// The records lie back to back with nothing between them, so n of them are 15n bytes.
std::string records(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        HighScoreRecord record = encodeRecord(HighScoreEntry::fromTypedName("Ann", 1000 - i));
        bytes.append(record.begin(), record.end());
    }
    return bytes;
}

TEST(TableCheck, WholeRecordsUpToTenAreATableAndAnythingElseIsNamed) {
    struct Case {
        std::string bytes;
        std::string fault;  // empty: a table
    };
    // Ten records without their first byte are 149 bytes, 9 x 15 + 14. Eleven are 165, which
    // divides evenly, so the count is named and not a cut record.
    const Case cases[] = {
        {"", ""},
        {records(1), ""},
        {records(10), ""},
        {"garbage", "it ends in the middle of a record (7 bytes: 0 whole records of 15 bytes and 7 over)"},
        {records(2) + "garbage",
         "it ends in the middle of a record (37 bytes: 2 whole records of 15 bytes and 7 over)"},
        {records(10).substr(1),
         "it ends in the middle of a record (149 bytes: 9 whole records of 15 bytes and 14 over)"},
        {records(11), "it holds 11 records, and a table has 10 at most"},
    };
    for (const Case& c : cases) EXPECT_EQ(tableFault(c.bytes), c.fault) << c.bytes.size() << " bytes";
}

}  // namespace
}  // namespace zm
