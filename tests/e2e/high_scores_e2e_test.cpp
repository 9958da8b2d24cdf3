// The high-score file across real runs of the program: a headless game in which nobody scores,
// the names typed on the table screen, and what is in "Zorblem.His" afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "e2e/run_binary.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a program is started. Earlier contents are replaced.
void writeAll(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// One 15-byte entry: the byte 10, the name padded with spaces to 10 characters, and 4 score bytes.
// record("Ann", 5) gives 0a, "Ann" and seven spaces, then 05 00 00 00. The name may have at most
// 10 bytes, or the padding length would wrap around.
std::string record(const std::string& name, char scoreLow) {
    std::string r(1, '\x0a');
    r += name + std::string(10 - name.size(), ' ');
    r += std::string(1, scoreLow) + std::string(3, '\0');
    return r;
}

// Colour play, one game, then (long after both players are out) the table screen's keys.
std::string scriptWithNames(const std::string& nameKeys) {
    // nameKeys needs an <enter> for each of the two entries, so that the dump one tick later shows
    // the finished table.
    return "0 keys c\n"
           "10 keys <space>\n"
           "1000000000 keys " +
           nameKeys +
           "\n"
           "1000000001 text table.txt\n"
           "1000000002 keys q\n";
}

// Each test gets a new directory, but the runs within one test share it, so a later run finds the
// table an earlier one left.
class HighScoresRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X characters, so it needs a string it may
        // change.
        std::string pattern = (fs::temp_directory_path() / "zm-e2e-scores-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program in the test's directory; returns its exit status.
    int run(const std::string& script) {
        writeAll(dir_ / "run.script", script);
        // The cd makes the score file, the dumps and stderr.txt land in the test's directory.
        // stderr.txt holds the messages of the latest run only.
        std::string command =
            "cd '" + dir_.string() + "' && '" ZM_BINARY "' --headless --script run.script 2> stderr.txt";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string scoreFile() const { return readAll(dir_ / "Zorblem.His"); }
    std::string tableLine(int row) const {
        std::ifstream in(dir_ / "table.txt");
        std::string line;
        for (int r = 1; r <= row && std::getline(in, line); ++r) {}
        // For a blank line find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an
        // empty string.
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }

    fs::path dir_;
};

TEST_F(HighScoresRun, FirstRunCreatesTheFileAndTheNextRunAddsBelowEqualScores) {
    ASSERT_EQ(run(scriptWithNames("Ann<enter>Bé<enter>")), 0);
    // The accented letter is stored as its code page 437 byte.
    EXPECT_EQ(scoreFile(), record("Ann", 0) + record("B\x82", 0));
    EXPECT_EQ(tableLine(6), "                  2. Bé                                0");

    // Scores equal to stored ones go below them; Enter at once saves nothing.
    ASSERT_EQ(run(scriptWithNames("Cy<enter><enter>")), 0);
    EXPECT_EQ(scoreFile(), record("Ann", 0) + record("B\x82", 0) + record("Cy", 0));
    EXPECT_EQ(tableLine(7), "                  3. Cy                                0");
    // A free place shows ten shaded blocks, the full width of a name, and the score 0.
    EXPECT_EQ(tableLine(8),
              "                  4. \u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591"
              "                        0");
    EXPECT_EQ(tableLine(22), "Press Space to Play or Q to Quit");
}

TEST_F(HighScoresRun, FileCutShortStopsTheProgramWithError100AndIsKept) {
    // A whole entry of 15 bytes and 3 bytes of a second one. The literal is split after \x0a
    // because the B of "Bo" is a hex digit and would be read as part of the escape.
    std::string broken = record("Ann", 5) +
                         "\x0a"
                         "Bo";
    writeAll(dir_ / "Zorblem.His", broken);
    EXPECT_EQ(run(scriptWithNames("x<enter>y<enter>")), 100);
    EXPECT_EQ(scoreFile(), broken);
    std::string err = readAll(dir_ / "stderr.txt");
    EXPECT_NE(err.find("Zorblem.His"), std::string::npos) << err;
    EXPECT_NE(err.find("100"), std::string::npos) << err;
}

// A table the system will not let the game write ends the run with the status of a failed file
// (EX_IOERR, as the manual lists it), never with the error's own number: "no such file" is 2,
// the status of a bad command line. The report still names the error and its number.
TEST(TableFailureRuns, EndWithTheStatusOfAFailedFileAndNameTheError) {
    constexpr int kFileFailedStatus = 74;
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> prepare;  // before the run
        bool folderGoes;                                      // the current folder is removed at the start
        std::string says;
    };
    const Case cases[] = {
        {"the current folder deleted", [](const fs::path&) {}, true,
         "Zorblem.His (in the current folder, which has been deleted): No such file or directory (run-time error 2)"},
        {"a link to a table in a folder that is gone",
         [](const fs::path& folder) { fs::create_symlink("gone/Zorblem.His", folder / "Zorblem.His"); }, false,
         "No such file or directory (run-time error 2)"},
        {"a folder where the table should be",
         [](const fs::path& folder) { fs::create_directory(folder / "Zorblem.His"); }, false,
         "Is a directory (run-time error 21)"},
    };
    for (const Case& c : cases) {
        zm::e2e::RunFolder scripts, folder;
        writeAll(scripts.path() / "run.script", scriptWithNames("Ann<enter><enter>"));
        c.prepare(folder.path());
        const fs::path gone = folder.path();
        zm::e2e::RunResult result = zm::e2e::finish(
            zm::e2e::startIn(folder, {"--headless", "--script", (scripts.path() / "run.script").string()}, "",
                             zm::e2e::RunAs::tester, [&] {
                                 if (c.folderGoes) ::rmdir(gone.c_str());
                             }));
        EXPECT_EQ(result.status, kFileFailedStatus) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.what << ": " << result.err;
    }
}

// The names in a table file, in file order.
std::vector<std::string> namesIn(const std::string& table) {
    std::vector<std::string> names;
    // Takes whole 15-byte entries only and skips the leading byte of each; the padding after the
    // name is cut off.
    for (size_t at = 0; at + 15 <= table.size(); at += 15) {
        std::string name = table.substr(at + 1, 10);
        names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    return names;
}

TEST(SharedTableRuns, GamesPlayedAtTheSameTimeInOneFolderLoseNoEntry) {
    constexpr int kGames = 5;
    // Whether the games meet at the file depends on timing, so the whole thing is tried eight
    // times, each in a new folder.
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        zm::e2e::RunFolder folder;
        std::vector<zm::e2e::StartedRun> runs;
        std::set<std::string> typed;
        for (int g = 0; g < kGames; ++g) {
            const std::string a = "g" + std::to_string(g) + "a", b = "g" + std::to_string(g) + "b";
            typed.insert({a, b});
            const std::string script = "game" + std::to_string(g) + ".script";
            writeAll(folder.path() / script, scriptWithNames(a + "<enter>" + b + "<enter>"));
            // All five games are started before the first is waited for, so that they overlap.
            // They share the folder, so each needs a script name of its own.
            runs.push_back(zm::e2e::startIn(folder, {"--headless", "--script", script}, std::to_string(g)));
        }
        for (const zm::e2e::StartedRun& run : runs) {
            zm::e2e::RunResult result = zm::e2e::finish(run);
            EXPECT_EQ(result.status, 0) << result.err;
        }
        std::vector<std::string> names = namesIn(readAll(folder.path() / "Zorblem.His"));
        // The sets show a lost or damaged name, and the size check after them shows one stored
        // twice. The order is left open, as it depends on which game finishes first.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), typed);
        EXPECT_EQ(names.size(), typed.size());
    }
}

TEST(SharedTableRuns, AWritableTableInAFolderThePlayerMayNotWriteGetsTheNames) {
    zm::e2e::RunFolder folder;
    const fs::path table = folder.path() / "Zorblem.His";
    writeAll(table, record("Old", 9));
    // scriptWithNames does not fit here: its table.txt could not be created in this folder, and
    // the run would fail for that.
    writeAll(folder.path() / "run.script", "0 keys c\n10 keys <space>\n1000000000 keys Ann<enter>Bob<enter>q\n");
    fs::permissions(table, fs::perms(0666));
    fs::permissions(folder.path() / "run.script", fs::perms(0644));
    // This comes after both files are written. Mode 0555 lets a user enter and list the folder but
    // not create, rename or delete anything in it, so the names can only go into the existing
    // file.
    fs::permissions(folder.path(), fs::perms(0555));
    zm::e2e::RunResult result = zm::e2e::finish(
        zm::e2e::startIn(folder, {"--headless", "--script", "run.script"}, "", zm::e2e::RunAs::unprivileged));
    // The owner's rights come back before any check can leave the test, so that the folder can be
    // cleared away.
    fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::add);
    // By shell convention 126 means a program that cannot be executed and 127 one that is not
    // found.
    if (result.status == 126 || result.status == 127) GTEST_SKIP() << "the unprivileged user cannot start the program";
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readAll(table), record("Old", 9) + record("Ann", 0) + record("Bob", 0));
    // A count of 2 also shows that no helper file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 2);  // the table and the script
}

}  // namespace
