/*
 * Builds score tables as raw bytes and checks the exact lines topTenLines makes of them, padding
 * included, for empty, whole, cut and overlong tables.
 */
#include "scores/top_ten_lines.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "scores/high_score_entry.h"

namespace zm {
namespace {

std::string recordOf(const char* name, int32_t score) {
    const HighScoreRecord record = encodeRecord(HighScoreEntry::fromTypedName(name, score));
    return std::string(record.begin(), record.end());
}

TEST(TopTenLines, EachWholeRecordIsALineOfRankNameAndScoreAndARecordCutShortEndsThem) {
    const std::string two = recordOf("ANN", 12340) + recordOf("BOB", 990);
    std::string eleven;
    // Scores run from 1100 down to 100, so the tenth is 1100 - 9 x 100 = 200 and the 100 must not
    // appear.
    for (int i = 0; i < 11; ++i) eleven += recordOf("CY", 1100 - i * 100);
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Seven bytes after two records add no line, and 14 bytes, one short of a record, give none.
    const Case cases[] = {
        {"", {}},
        // The window's top ten page shows them so (tests/e2e/window_test.cpp).
        {two, {" 1. ANN              12340", " 2. BOB                990"}},
        {two + two.substr(0, 7), {" 1. ANN              12340", " 2. BOB                990"}},
        {two.substr(0, 14), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(topTenLines(c.bytes), c.lines) << c.bytes.size() << " bytes";
    // Ten at most, the last of them ranked 10.
    const std::vector<std::string> ten = topTenLines(eleven);
    // Stops on a wrong size, since back() on an empty vector is undefined.
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten.back(), "10. CY                 200");
}

}  // namespace
}  // namespace zm
