/*
 * Checks cursor movement, number fields and scrolling of the text screen by reading back cells,
 * row bytes and the cursor, with columns and rows counted from 1.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

namespace zm {

TEST(TextScreen, WritingWrapsAfterColumn80AndTheBellLeavesTheCursor) {
    TextScreen text;
    int bells = 0;
    text.setBellHandler([&] { ++bells; });
    text.gotoXY(79, 3);
    text.write("ab");
    EXPECT_EQ(text.cursorColumn(), 1);
    EXPECT_EQ(text.cursorRow(), 4);
    text.write(7);
    EXPECT_EQ(bells, 1);
    EXPECT_EQ(text.cursorColumn(), 1);
    EXPECT_EQ(text.cell(79, 3), 'a');
    EXPECT_EQ(text.cell(80, 3), 'b');
    EXPECT_EQ(text.cell(1, 4), ' ');
}

TEST(TextScreen, NumbersAreRightAlignedInTheirField) {
    TextScreen text;
    text.writeNumber(42, 10);
    text.writeNumber(-7, 3);
    // The width is a minimum: 123456 in a field of 2 keeps its six digits, so the row holds 10 + 3
    // + 6 = 19 bytes.
    text.writeNumber(123456, 2);
    EXPECT_EQ(std::string(text.rowBytes(1)).substr(0, 19), "        42 -7123456");
}

TEST(TextScreen, EndingTheLastLineScrollsUp) {
    TextScreen text;
    text.gotoXY(1, 25);
    text.write("bottom");
    text.writeLine();
    EXPECT_EQ(std::string(text.rowBytes(24)).substr(0, 6), "bottom");
    EXPECT_EQ(text.cursorRow(), 25);
}

}  // namespace zm
