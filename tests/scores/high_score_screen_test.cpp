/*
 * Runs the whole high-score screen on a fake platform and checks what is left on the text screen
 * and in the file. A test prepares the table, sets both scores and queues the keys before calling
 * showHighScores, because the names are read while that call runs. Expected rows come from the
 * helpers below, with the table starting in screen row 5.
 */
#include "scores/high_score_screen.h"

#include <cerrno>
#include <gtest/gtest.h>

#include "score_file_fixture.h"
#include "support/text_dump.h"

namespace zm::testing {
namespace {

using Table = std::vector<StoredEntry>;

std::string line(std::string s) {
    s.resize(80, ' ');
    return s;
}
std::string rightAligned(long long value, size_t width) {
    std::string s = std::to_string(value);
    // The comparison comes first because the sizes are unsigned: for a number longer than width
    // the subtraction would wrap to a huge count.
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}
// A row of the table with a stored (or just saved) name.
std::string storedRow(int n, const std::string& name, int32_t score) {
    // The name may have ten characters at most, or the unsigned subtraction wraps. The parts add
    // up to 17 + 2 + 2 + 10 + 15 + 10 = 56 columns, and line fills the rest.
    std::string padded = name + std::string(10 - name.size(), ' ');
    return line(std::string(17, ' ') + rightAligned(n, 2) + ". " + padded + std::string(15, ' ') +
                rightAligned(score, 10));
}
// A row of a player still to type a name: the field shaded.
std::string playerRow(int n, int32_t score) {
    return line(std::string(17, ' ') + rightAligned(n, 2) + ". " + std::string(10, '\xB0') + std::string(15, ' ') +
                rightAligned(score, 10));
}

Table fullTable() {
    Table t;
    for (int i = 0; i < 10; ++i) t.push_back({"f" + std::to_string(i), 100 - 10 * i});
    return t;
}

class ScreenTest : public ScoreFileTest {
protected:
    std::string row(int r) const { return textRow(platform.text(), r); }

    void expectRows(int first, const std::vector<std::string>& rows) const {
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(first + static_cast<int>(i)));
            EXPECT_EQ(row(first + static_cast<int>(i)), rows[i]);
        }
    }
    // The heading, the rows after the table, the blanked message and where the cursor ends.
    void expectFrame(int lastTableRow) const {
        expectRows(
            1, {line("                                  Top-Ten"), line("                                  -------"),
                line("                     Name                          Score"), line("")});
        for (int r = lastTableRow + 1; r <= 25; ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            EXPECT_EQ(row(r), line(""));
        }
        EXPECT_EQ(platform.text().cursorColumn(), 1);
        EXPECT_EQ(platform.text().cursorRow(), 22);
    }
};

TEST_F(ScreenTest, NoFileHigherScoreFirstButPlayerOneTypesFirst) {
    setScores(5, 7);
    platform.typeKeys("one\rtwo\r");
    showHighScores(game);

    // Player 2 stands higher; player 1's name went to row 2 and was saved first.
    expectRows(5, {storedRow(1, "two", 7), storedRow(2, "one", 5)});
    EXPECT_EQ(row(5), line("                  1. two                               7"));  // score ends in column 56
    expectFrame(6);
    EXPECT_EQ(fileBytes(), bytesOf({{"two", 7}, {"one", 5}}));
}

TEST_F(ScreenTest, NoFileBothWithNothingStillEnterNames) {
    setScores(0, 0);
    platform.typeKeys("A\r");
    platform.typeKeys("\r");  // player 2 presses Enter at once
    showHighScores(game);
    // With room in the table even a score of 0 gets a row. The row left without a name stays
    // shaded on the screen but does not reach the file.
    expectRows(5, {storedRow(1, "A", 0), playerRow(2, 0)});
    expectFrame(6);
    EXPECT_EQ(fileBytes(), bytesOf({{"A", 0}}));
}

TEST_F(ScreenTest, FullTableNeitherBeatsShowsTenRowsAndAsksNothing) {
    writeTable(fullTable());
    // 10 only ties the tenth entry and 3 is lower, so neither player gets a row.
    setScores(10, 3);
    showHighScores(game);  // a key wait would end the run with status 3

    std::vector<std::string> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(storedRow(i + 1, "f" + std::to_string(i), 100 - 10 * i));
    expectRows(5, rows);
    expectFrame(14);
    EXPECT_EQ(fileBytes(), bytesOf(fullTable()));
}

TEST_F(ScreenTest, NineEntriesNotBeatenFirstInOrderTakesRowTenOnly) {
    Table nine = fullTable();
    nine.pop_back();
    writeTable(nine);
    // One row is free and neither score beats the ninth entry, 20. Player 2 has the higher score
    // and takes the row, which leaves none for player 1.
    setScores(1, 2);
    platform.typeKeys("Zed\r");  // only player 2 is asked
    showHighScores(game);

    EXPECT_EQ(row(14), storedRow(10, "Zed", 2));
    expectFrame(14);
    Table expected = nine;
    expected.push_back({"Zed", 2});
    EXPECT_EQ(fileBytes(), bytesOf(expected));
}

TEST_F(ScreenTest, BothBeatTheSameEntryTakeConsecutiveRowsAboveIt) {
    writeTable(fullTable());
    // 55 falls between f4 with 60 and f5 with 50. Player 2 ties with player 1 and goes below, so
    // f5 moves from row 6 to row 8, and f8 and f9 drop out.
    setScores(55, 55);
    platform.typeKeys("P1\rP2\r");
    showHighScores(game);

    expectRows(9, {storedRow(5, "f4", 60), storedRow(6, "P1", 55), storedRow(7, "P2", 55), storedRow(8, "f5", 50),
                   storedRow(9, "f6", 40), storedRow(10, "f7", 30)});
    expectFrame(14);
    Table expected = fullTable();
    expected.resize(5);
    expected.insert(expected.end(), {{"P1", 55}, {"P2", 55}, {"f5", 50}, {"f6", 40}, {"f7", 30}});
    EXPECT_EQ(fileBytes(), bytesOf(expected));
}

TEST_F(ScreenTest, TieGoesBelowAndEnterAtOnceSavesNothingButTheOther) {
    writeTable({{"a", 50}});
    setScores(50, 0);
    // Player 1 presses Enter at once, and x belongs to player 2. On the screen x is third but in
    // the file second, since the unnamed row is not saved.
    platform.typeKeys("\rx\r");
    showHighScores(game);

    expectRows(5, {storedRow(1, "a", 50), playerRow(2, 50), storedRow(3, "x", 0)});
    expectFrame(7);
    EXPECT_EQ(fileBytes(), bytesOf({{"a", 50}, {"x", 0}}));
}

TEST_F(ScreenTest, IncompleteLastRecordStopsOnTheScreenWith100) {
    // 14 bytes are one short of a record. Names for both players are queued below, so a lack of
    // keys cannot end the run first.
    std::string bytes = bytesOf({{"a", 50}}) + std::string(14, 'z');
    writeFile(bytes);
    setScores(70, 0);
    platform.typeKeys("n\rm\r");
    EXPECT_EQ(exitStatusOf([&] { showHighScores(game); }), 100);
    EXPECT_EQ(fileBytes(), bytesOf({{"a", 50}}) + std::string(14, 'z'));
}

// The file is there but may not be opened for writing.
class WriteProtected : public SystemFileService {
public:
    int openReadWrite(const std::string&, FileHandle&) override { return EACCES; }
};

TEST_F(ScreenTest, WriteProtectedFileShowsPlayersAloneThenStopsOnTheSave) {
    WriteProtected files;
    platform.setFileService(&files);
    writeTable(fullTable());
    setScores(1, 2);
    // The entries on disk do not push the players down: with the open refused they take rows 1 and
    // 2, player 2 leading with 2 to 1. One name is enough, because the save that follows it ends
    // the program.
    platform.typeKeys("n\r");
    EXPECT_EQ(exitStatusOf([&] { showHighScores(game); }), kFileFailedStatus);
    EXPECT_EQ(row(5), playerRow(1, 2));
    // Player 1 typed at row 2; the save stopped before its name field was rewritten.
    EXPECT_EQ(row(6).substr(17, 15), " 2. n" + std::string(9, '\xB0') + " ");
    EXPECT_EQ(fileBytes(), bytesOf(fullTable()));
}

}  // namespace
}  // namespace zm::testing
