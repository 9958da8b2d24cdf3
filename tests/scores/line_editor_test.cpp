/*
 * Drives editLine with scripted keys on a fake platform and compares the returned text, the screen
 * cells, the bells and the final cursor place. A script is queued in full before the call and ends
 * in Enter, the key 13 handed to the editor. The main test paints the ten-cell field with fill
 * beforehand, because the editor puts fill only where an edit frees a cell.
 */
#include "scores/line_editor.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

#include "support/fake_platform.h"
#include "support/text_dump.h"

namespace zm::testing {
namespace {

constexpr uint8_t kFill = 176;
constexpr int kRow = 5;
constexpr int kColumn = 22;

// Types keys written as text with <name> for keys without a character; \r is Enter.
void typeScript(FakePlatform& platform, const std::string& script) {
    static const std::map<std::string, uint8_t> extended = {{"L", 75},   {"R", 77},   {"DEL", 83}, {"HOME", 71},
                                                            {"END", 79}, {"INS", 82}, {"UP", 72},  {"DN", 80}};
    static const std::map<std::string, uint8_t> plain = {{"BS", 8}, {"ESC", 27}, {"TAB", 9}};
    for (size_t i = 0; i < script.size(); ++i) {
        // A '<' with no '>' after it is typed as itself. In "ac<L>b" the bracket at index 2 finds
        // its partner at 4, the name is "L", and i = 4 lets the loop step on to b.
        size_t close = script.find('>', i);
        if (script[i] == '<' && close != std::string::npos) {
            std::string name = script.substr(i + 1, close - i - 1);
            // A name found in neither map makes plain.at throw, so a misspelt key stops the test
            // instead of being skipped.
            if (extended.count(name))
                platform.typeExtended(extended.at(name));
            else
                platform.typeKeys(std::string(1, static_cast<char>(plain.at(name))));
            i = close;
        } else {
            platform.typeKeys(script.substr(i, 1));
        }
    }
}

struct EditCase {
    const char* keys;
    std::string result;
    std::string field;  // columns 22..31 after the edit, '~' for the fill character
    int bells;
    int cursorColumn;
};

std::string withFill(std::string s) {
    for (char& c : s)
        if (c == '~') c = static_cast<char>(kFill);
    return s;
}

TEST(EditLine, KeysOnTheNameField) {
    // A bell marks a key that could do nothing. In "<L><BS>a<R><DEL>" Left and Backspace fail at
    // the field's start, Right and Delete behind its last character: four bells. A full field
    // refuses x even with the cursor inside it, at 32 - 2 = 30.
    const std::vector<EditCase> cases = {
        {"\r", "", "~~~~~~~~~~", 0, 22},
        {"abc\r", "abc", "abc~~~~~~~", 0, 25},
        {"ac<L>b\r", "abc", "abc~~~~~~~", 0, 24},
        {"abc<L><L><DEL>\r", "ac", "ac~~~~~~~~", 0, 23},
        {"abc<L><BS>\r", "ac", "ac~~~~~~~~", 0, 23},
        {"abcd<L><L><BS><BS><DEL>\r", "d", "d~~~~~~~~~", 0, 22},
        {"abcdefghijk\r", "abcdefghij", "abcdefghij", 1, 32},
        {"abcdefghij<L><L>x\r", "abcdefghij", "abcdefghij", 1, 30},
        {"<L><BS>a<R><DEL>\r", "a", "a~~~~~~~~~", 4, 23},
        {"a<HOME><END><INS><UP><DN><ESC><TAB>b\r", "ab", "ab~~~~~~~~", 0, 24},
        {"\x82\xfe\xff\x1f\r", "\x82\xfe", "\x82\xfe~~~~~~~~", 0, 24},
        {"abc<L><L><L><R>\r", "abc", "abc~~~~~~~", 0, 23},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.keys);
        FakePlatform platform;
        platform.text().gotoXY(kColumn, kRow);
        platform.text().write(std::string(10, static_cast<char>(kFill)));
        typeScript(platform, c.keys);

        EXPECT_EQ(editLine(platform, 10, kColumn, kRow, 13, kFill), c.result);
        // Columns count from 1 and string positions from 0, so column 22 is position 21.
        EXPECT_EQ(textRow(platform.text(), kRow).substr(kColumn - 1, 10), withFill(c.field));
        EXPECT_EQ(platform.bells, c.bells);
        EXPECT_EQ(platform.text().cursorColumn(), c.cursorColumn);
        EXPECT_EQ(platform.text().cursorRow(), kRow);
        // Column 32 onwards, 49 cells, must stay blank: neither an eleventh character nor a
        // shifted tail may spill out of the field.
        EXPECT_EQ(textRow(platform.text(), kRow).substr(kColumn + 9), std::string(80 - kColumn - 9, ' '));
    }
}

TEST(EditLine, CursorWrapsBetweenRowEndAndNextRowStart) {
    FakePlatform platform;
    // The field covers columns 79 and 80 and then 1 and 2 of the next row. Three Lefts go from
    // column 3 below back to b at column 80, and Backspace removes a, pulling c up across the row
    // end and leaving one fill after d.
    typeScript(platform, "abcd<L><L><L><BS>\r");
    EXPECT_EQ(editLine(platform, 4, 79, kRow, 13, '.'), "bcd");
    const TextScreen& text = platform.text();
    EXPECT_EQ(textRow(text, kRow).substr(78), "bc");
    EXPECT_EQ(textRow(text, kRow + 1).substr(0, 3), "d. ");
    EXPECT_EQ(text.cursorColumn(), 79);
    EXPECT_EQ(text.cursorRow(), kRow);
}

TEST(EditLine, EndKeyIsNeitherStoredNorWritten) {
    FakePlatform platform;
    typeScript(platform, "ab\r");
    EXPECT_EQ(editLine(platform, 10, kColumn, kRow, 13, kFill), "ab");
    EXPECT_EQ(platform.text().cell(kColumn + 2, kRow), ' ');  // no fill drawn by the editor itself
}

}  // namespace
}  // namespace zm::testing
