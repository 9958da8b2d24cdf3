/*
 * Merges one score at a time into a table on disk and compares the resulting file byte for byte. A
 * save test writes a starting table, runs save and reads the file back. Failures come from real
 * permissions, damaged bytes or FaultyFiles, which has to be handed to the platform before the
 * save; they show as the status from exitStatusOf, where -1 stands for a normal return. Failing
 * cases also check that the disk looks as it did before.
 */
#include "scores/high_score_file.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "score_file_fixture.h"

namespace zm::testing {
namespace {

using Table = std::vector<StoredEntry>;

class SaveTest : public ScoreFileTest {
protected:
    // The score travels through the game state, the name and position as arguments. Position alone
    // does not fix the row: CarryRule leaves it at 1 even where the entry ends up second.
    void save(const std::string& name, int32_t score, int position = 1) {
        game.state.currentPlayer = 1;
        game.state.players[1].score = score;
        saveHighScore(game, name, position);
    }
};

// A real file that refuses some operations, to stand for a full or failing disk.
class FaultyFiles : public SystemFileService {
public:
    int openError = 0;
    int writeError = 0;
    size_t bytesUntilDiskFull = SIZE_MAX;
    int flushError = 0;

    int openReadWrite(const std::string& name, FileHandle& handle) override {
        if (openError) return openError;
        return SystemFileService::openReadWrite(name, handle);
    }
    // When the budget runs short the call still returns the real result but reports a smaller
    // done, so the caller must compare done with count. With 20 bytes left, one 15-byte record
    // fits and 5 bytes remain for the next.
    int write(FileHandle handle, const uint8_t* bytes, size_t count, size_t& done) override {
        if (writeError) return writeError;
        size_t allowed = std::min(count, bytesUntilDiskFull);
        int result = SystemFileService::write(handle, bytes, allowed, done);
        bytesUntilDiskFull -= done;
        return result;
    }
    int flush(FileHandle handle) override { return flushError ? flushError : SystemFileService::flush(handle); }
};

TEST(HighScoreRecord, LayoutIsLengthNameAndLittleEndianSignedScore) {
    HighScoreEntry entry = HighScoreEntry::fromTypedName("A", -2);
    HighScoreRecord r = encodeRecord(entry);
    std::string bytes(r.begin(), r.end());
    // The literal is split after the length byte because A is a hex digit and would be read as
    // part of the escape. The score -2 is fe ff ff ff in two's complement, low byte first.
    EXPECT_EQ(bytes, std::string("\x0a"
                                 "A         "
                                 "\xfe\xff\xff\xff",
                                 15));
    EXPECT_EQ(decodeRecord(r), entry);

    HighScoreRecord big{10, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 0x70, 0x11, 0x01, 0x00};
    EXPECT_EQ(decodeRecord(big).score, 70000);
}

TEST(HighScoreRecord, LengthByteAboveTenReadsAsTenCharacters) {
    // The length is capped at the ten bytes of the name field, so 200 does not draw score bytes
    // into the name; 3 gives abc although more letters follow.
    HighScoreRecord r{200, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 1, 0, 0, 0};
    EXPECT_EQ(decodeRecord(r).name(), "abcdefghij");
    HighScoreRecord shorter{3, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 1, 0, 0, 0};
    EXPECT_EQ(decodeRecord(shorter).name(), "abc");
}

struct CarryCase {
    const char* what;
    Table before;
    StoredEntry added;
    Table after;
};

TEST_F(SaveTest, CarryRule) {
    Table full;
    for (int i = 0; i < 10; ++i) full.push_back({"f" + std::to_string(i), 100 - 10 * i});
    Table pushedDown{{"n", 200}};
    pushedDown.insert(pushedDown.end(), full.begin(), full.end() - 1);

    // First case traced: n with 70 beats e2 and takes its row; e2 is carried on, does not beat the
    // equal e3, beats e4 with 10 and takes that row; e4 is then appended.
    const std::vector<CarryCase> cases = {
        {"a displaced entry passes the equal ones below it",
         {{"e1", 100}, {"e2", 50}, {"e3", 50}, {"e4", 10}},
         {"n", 70},
         {{"e1", 100}, {"n", 70}, {"e3", 50}, {"e2", 50}, {"e4", 10}}},
        {"a tie goes below", {{"a", 50}}, {"n", 50}, {{"a", 50}, {"n", 50}}},
        {"a score that beats nothing is appended, 0 too", {{"a", 50}}, {"n", 0}, {{"a", 50}, {"n", 0}}},
        {"scores compare signed", {{"a", 5}, {"neg", -1}}, {"n", 0}, {{"a", 5}, {"n", 0}, {"neg", -1}}},
        {"an empty file", {}, {"n", 0}, {{"n", 0}}},
        {"a full table beaten at the top loses its tenth", full, {"n", 200}, pushedDown},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeTable(c.before);
        save(c.added.name, c.added.score);
        EXPECT_EQ(fileBytes(), bytesOf(c.after));
        EXPECT_TRUE(strayFiles().empty());
    }
}

TEST_F(SaveTest, NoFileIsCreatedWithOneRecordOfAPaddedName) {
    save("Q", 1234);
    // The explicit 15 is needed because the score ends in zero bytes, where a plain C string would
    // stop: 1234 is 0x04d2, stored as d2 04 00 00.
    EXPECT_EQ(fileBytes(), std::string("\x0a"
                                       "Q         "
                                       "\xd2\x04\x00\x00",
                                       15));
}

TEST_F(SaveTest, FullTableNotBeatenIsNotEvenRewritten) {
    Table full;
    for (int i = 0; i < 10; ++i) full.push_back({"f" + std::to_string(i), 100 - 10 * i});
    writeTable(full);
    struct stat before {};
    ASSERT_EQ(stat(kScoreFile, &before), 0);

    save("tie", 10);  // equal to the tenth
    save("low", -5);

    struct stat after {};
    ASSERT_EQ(stat(kScoreFile, &after), 0);
    // An equal inode shows that no new file took the place of the old one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fileBytes(), bytesOf(full));
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(SaveTest, SecondSaveSeesTheFirstAndGoesAboveOnlyWhenStrictlyGreater) {
    save("one", 300, 1);
    save("two", 300, 2);
    EXPECT_EQ(fileBytes(), bytesOf({{"one", 300}, {"two", 300}}));
    // The displaced "one" walks on past the equal "two".
    save("three", 301, 1);
    EXPECT_EQ(fileBytes(), bytesOf({{"three", 301}, {"two", 300}, {"one", 300}}));
}

TEST_F(SaveTest, ForeignRecordsMovedDownKeepEveryByte) {
    // Another program wrote a short length byte and left noise behind the name.
    std::string foreign(
        "\x03"
        "abc\x01\x02\x03\x04\x05\x06\x07"
        "\x32\x00\x00\x00",
        15);
    // Decoding and encoding the record again would turn length 3 into ten and the noise into
    // blanks, so the expected bytes use the raw string. Its score, 0x32 or 50, is below 99 and
    // moves down.
    writeFile(foreign);
    save("n", 99);
    EXPECT_EQ(fileBytes(), bytesOf({{"n", 99}}) + foreign);
}

TEST_F(SaveTest, KeepsThePermissionsOfTheFileItReplaces) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no owner, group and mode bits to keep";
#endif
    writeTable({{"a", 5}});
    ASSERT_EQ(chmod(kScoreFile, 0640), 0);
    save("n", 9);
    struct stat info {};
    ASSERT_EQ(stat(kScoreFile, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(SaveTest, IncompleteLastRecordStopsWith100BeforeWriting) {
    // Two whole records and 4 bytes of a third. The score 99 already beats the first record, yet
    // the broken tail must be found before anything is written.
    std::string bytes = bytesOf({{"a", 50}, {"b", 40}}) +
                        "\x0a"
                        "abc";
    writeFile(bytes);
    EXPECT_EQ(exitStatusOf([&] { save("n", 99); }), 100);
    EXPECT_EQ(fileBytes(), bytes);
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(SaveTest, ReadOnlyFileStopsWithAccessDeniedAndStaysAsItWas) {
    writeTable({{"a", 50}});
    ASSERT_EQ(chmod(kScoreFile, 0444), 0);
    // Root ignores mode bits, so the save runs as an ordinary user. The folder is open to
    // everyone, which leaves the file's own mode as the obstacle.
    EXPECT_EQ(exitStatusAsUnprivileged([&] { save("n", 99); }), kFileFailedStatus);
    EXPECT_EQ(fileBytes(), bytesOf({{"a", 50}}));
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(SaveTest, FileThatCannotBeOpenedForWritingIsNotCreatedAfresh) {
    FaultyFiles files;
    files.openError = EACCES;
    platform.setFileService(&files);
    writeTable({{"a", 50}});
    // The folder is writable, so a new table could be made here; a refused open must not be taken
    // for a missing file.
    EXPECT_EQ(exitStatusOf([&] { save("n", 99); }), kFileFailedStatus);
    EXPECT_EQ(fileBytes(), bytesOf({{"a", 50}}));
    EXPECT_TRUE(strayFiles().empty());
}

struct DiskFault {
    const char* what;
    int writeError;
    size_t bytesUntilFull;
    int flushError;
    int status;
};

TEST_F(SaveTest, FailingDiskLeavesTheOldTableAndNoTemporaryFile) {
    // The second fault returns success with too few bytes and has a status of its own, 101. The
    // third writes everything and fails at the flush, so the old table must not be replaced until
    // the flush has succeeded.
    const std::vector<DiskFault> faults = {
        {"disk full", ENOSPC, SIZE_MAX, 0, kFileFailedStatus},
        {"a record written in part", 0, 20, 0, 101},
        {"flush fails", 0, SIZE_MAX, EIO, kFileFailedStatus},
    };
    for (const DiskFault& f : faults) {
        SCOPED_TRACE(f.what);
        FaultyFiles files;
        files.writeError = f.writeError;
        files.bytesUntilDiskFull = f.bytesUntilFull;
        files.flushError = f.flushError;
        platform.setFileService(&files);
        Table table{{"a", 50}, {"b", 40}, {"c", 30}};
        writeTable(table);
        EXPECT_EQ(exitStatusOf([&] { save("n", 45); }), f.status);
        EXPECT_EQ(fileBytes(), bytesOf(table));
        EXPECT_TRUE(strayFiles().empty());
        // The platform outlives files, which ends with this round, so the pointer is taken back
        // first.
        platform.setFileService(nullptr);
    }
}

TEST_F(SaveTest, FailingDiskOnTheFirstSaveLeavesNoFile) {
    FaultyFiles files;
    files.writeError = ENOSPC;
    platform.setFileService(&files);
    EXPECT_EQ(exitStatusOf([&] { save("n", 45); }), kFileFailedStatus);
    EXPECT_FALSE(fileExists());
    EXPECT_TRUE(strayFiles().empty());
}

}  // namespace
}  // namespace zm::testing
