/*
 * Checks the reading of a settings file into a list of settings, and the writing of a new file
 * that either appears whole or not at all. readSettingsFile gives the settings in file order, or
 * nothing and an error that starts with the file's name and, where the text is at fault, the line.
 * writeNewFile returns 0 or an errno value, and takes its system calls as an argument so that a
 * test can make each step fail. The tests share a fixture that gives each one an empty folder of
 * its own.
 */
#include "platform/settings/settings_file.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <utility>

namespace zm {
namespace {

namespace fs = std::filesystem;

// Gives each test a new folder and the name of a settings file in it, which does not exist until
// write is called. Everything in the folder goes when the test ends.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zm-settings-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's, so the pattern must be writable and is
        // the folder's path only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        name_ = (dir_ / "s.conf").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Each call replaces the file's former text, so a loop can use the one name for all its cases.
    // The stream is closed before the name is returned.
    std::string write(const std::string& text) {
        std::ofstream(name_, std::ios::binary) << text;
        return name_;
    }
    fs::path dir_;
    std::string name_;
};

TEST_F(SettingsFileTest, ValuesComeAsOptionArgumentsInTheOrderOfTheirLines) {
    const std::string name = write(
        "# comment\nvolume = 30\n\nscaler = \"pixel\"  # after a value\nfullscreen = true\nzoom = 1.5\n"
        "crt = false\n");
    std::string error;
    auto settings = readSettingsFile(name, error);
    ASSERT_TRUE(settings) << error;
    // The loop below indexes expected by this size, so a different count has to stop the test
    // here.
    ASSERT_EQ(settings->size(), 5u);
    using K = Setting::Kind;
    const Setting expected[] = {{"volume", "30", 2, K::number},
                                {"scaler", "pixel", 4, K::string},
                                {"fullscreen", "true", 5, K::flag},
                                {"zoom", "1.5", 6, K::number},
                                {"crt", "false", 7, K::flag}};
    for (size_t i = 0; i < settings->size(); ++i) {
        EXPECT_EQ((*settings)[i].key, expected[i].key);
        EXPECT_EQ((*settings)[i].value, expected[i].value);
        EXPECT_EQ((*settings)[i].line, expected[i].line);
        EXPECT_EQ((*settings)[i].kind, expected[i].kind) << expected[i].key;
    }
}

// A table name of so many parts, each "a", joined by dots.
std::string manyParts(int parts) {
    std::string key = "a";
    // The first part is there already, so the count starts at 1: three parts give "a.a.a".
    for (int i = 1; i < parts; ++i) key += ".a";
    return key;
}

// No setting has a dotted name or a table, so a key of more than one part is refused before the
// parser sees the file, wherever it stands; dots in values, strings and comments are no keys.
TEST_F(SettingsFileTest, KeysOfMorePartsThanASettingsAreRefusedBeforeParsing) {
    struct Case {
        std::string file;
        std::string error;  // after "FILE:"; empty for a file that reads
    };
    const std::string oneValue = "a setting takes one value (a string in quotes, a number, or true or false), not ";
    // An error gives only the start of the message. A key is shown as the file spells it, blanks
    // and quotes included, but a long one is cut: 40 parts make 79 characters, and the first of
    // the four dots after them is the key's own. The largest case, 400'000 parts, is about 800 kB
    // and so stays under the 1 MiB limit, which would otherwise refuse it first.
    const Case cases[] = {
        {"[window.size]\n",
         "1: window.size: a setting's name is one word (a long option without its \"--\"), not 2 "
         "joined by dots"},
        {"\n# a.b = 1\nwindow . scale = 2\n", "3: window . scale: a setting's name is one word"},
        {"[[a.b]]\n", "1: a.b: "},
        {"x = {a = 1, b.c = 2}\n", "1: b.c: "},
        {"x = [\n  {a = 1},\n  {a.b = 1},\n]\n", "3: a.b: "},
        {"x = \"\"\"\n\n\"\"\"\n['a'.\"b\".c]\n", "4: 'a'.\"b\".c: "},
        {"x = \"\"\"a\\\n  b\"\"\"\ny.z = 1\n", "3: y.z: "},
        // Some tens of thousands of parts took the parser down with the stack.
        {"volume = 5\n[" + manyParts(40'000) + "]\n",
         "2: " + manyParts(40).substr(0, 79) +
             "....: a setting's name is one word (a long option without its "
             "\"--\"), not 40000 joined by dots"},
        {"volume = 5\n" + manyParts(40'000) + " = 1\n", "2: "},
        {"x = {" + manyParts(400'000) + " = 1}\n", "1: "},
        {"zoom = 1.5\nscaler = \"a.b.c\"  # x.y = 1\n", ""},
        {"\"a.b\" = 1\n'c.d' = 'e.f'\n", ""},
        {"scores = \"\"\"\nx.y = 1\n[a.b]\n\"\"\"\n", ""},
        {"scores = '''\n[a.b.c]'''\n", ""},
        {"scores = \"a \\\" [b.c]\"\n", ""},
        {"scores = \"\"\"quoted \"\"\"\"\"\nx = 1\n", ""},
        {"[window]\nscale = 2\n", "1: window: " + oneValue + "a table"},
        {"x = [1.5,\n 2.5]\n", "1: x: " + oneValue + "a list"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto settings = readSettingsFile(write(c.file), error);
        // Keeps a failure message readable, as some of these files run to hundreds of thousands of
        // characters.
        const std::string shown = c.file.substr(0, 100);
        if (c.error.empty()) {
            EXPECT_TRUE(settings) << shown << " gave: " << error;
        } else {
            EXPECT_FALSE(settings) << shown;
            EXPECT_EQ(error.find(name_ + ":" + c.error), 0u) << shown << " gave: " << error.substr(0, 300);
        }
    }
}

// What a value is that no option takes, named as it is.
TEST_F(SettingsFileTest, AValueThatIsNoSettingsIsNamedForWhatItIs) {
    const std::pair<const char*, const char*> cases[] = {
        {"a = [1, 2]\n", "a list"},
        {"a = {b = 1}\n", "a table"},
        {"a = 1979-05-27\n", "a date"},
        {"a = 07:32:00\n", "a time of day"},
        {"a = 1979-05-27T07:32:00Z\n", "a date and time"},
        {"a = 1979-05-27 07:32:00.999\n", "a date and time"},
    };
    for (const auto& [file, what] : cases) {
        std::string error;
        EXPECT_FALSE(readSettingsFile(write(file), error)) << file;
        EXPECT_TRUE(error.ends_with(std::string(", not ") + what)) << file << " gave: " << error;
    }
}

TEST_F(SettingsFileTest, AFileLargerThanAnySettingsIsNotReadAndItsLineIsNamed) {
    std::string error;
    // Two characters, the dashes and the line end add up to exactly kLargestSettingsFile, the
    // largest size that is still read.
    const std::string most = "# " + std::string(kLargestSettingsFile - 3, '-') + "\n";
    EXPECT_TRUE(readSettingsFile(write(most), error)) << error.substr(0, 200);
    const std::string file = "volume = 5\nscaler = \"" + std::string(kLargestSettingsFile, 'x') + "\"\n";
    EXPECT_FALSE(readSettingsFile(write(file), error));
    EXPECT_EQ(error,
              name_ + ":2: the file goes on past 1 MiB here, which is far more than settings take: it is not read");
}

TEST_F(SettingsFileTest, OnlyARegularFileIsReadAndNothingElseIsWaitedOn) {
    fs::create_directory(dir_ / "folder");
    // Nobody writes to this pipe, so a plain open for reading would block and the test would hang.
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(readSettingsFile((dir_ / "folder").string(), error));
    EXPECT_EQ(error, (dir_ / "folder").string() + ": cannot read it: it is a directory, not a file");
    EXPECT_FALSE(readSettingsFile((dir_ / "pipe").string(), error));
    EXPECT_EQ(error, (dir_ / "pipe").string() + ": cannot read it: it is a named pipe, not a file");
}

// The error of the step that failed comes back, whichever it is: a full disk may show at the
// write, at the fsync or (on a network file system) only at the close.
TEST_F(SettingsFileTest, ANewFileThatCannotBeWrittenGivesTheErrorOfTheStepThatFailedAndLeavesNothing) {
    struct Case {
        const char* what;
        NewFileCalls calls;
        int error;
    };
    const auto full = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    // Of the 150 bytes the first call takes 75; the call for the other 75 is under 100 and fails.
    // A short write must therefore be followed by another, not taken for success.
    const auto halfThenFull = [](int fd, const void* bytes, size_t count) -> ssize_t {
        if (count < 100) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, bytes, count / 2);
    };
    // A write of 0 bytes sets no errno, and trying again could go on for ever, so it has to be
    // given an error of its own.
    const auto takesNothing = [](int, const void*, size_t) -> ssize_t { return 0; };
    const auto syncFails = [](int) {
        errno = ENOSPC;
        return -1;
    };
    // The descriptor is really closed, so none leaks, and errno is set afterwards because the
    // close may change it.
    const auto closeFails = [](int fd) {
        ::close(fd);
        errno = EDQUOT;
        return -1;
    };
    const Case cases[] = {
        {"write", {full, ::fsync, ::close}, ENOSPC},
        {"a short write, then the disk is full", {halfThenFull, ::fsync, ::close}, ENOSPC},
        {"a write that takes nothing", {takesNothing, ::fsync, ::close}, ENOSPC},
        {"fsync", {::write, syncFails, ::close}, ENOSPC},
        {"close", {::write, ::fsync, closeFails}, EDQUOT},
    };
    const std::string name = (dir_ / "new.conf").string();
    for (const Case& c : cases) {
        EXPECT_EQ(writeNewFile(name, std::string(150, '#'), c.calls), c.error) << c.what;
        // Neither the new file nor any temporary one may remain, and the next case relies on the
        // name being free.
        EXPECT_TRUE(fs::is_empty(dir_)) << c.what;
    }
    // The same through the system itself: beyond the file size limit a write fails.
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    // Only the soft limit is lowered; with the hard one as it was, the process may raise it again.
    const rlimit small{16, was.rlim_max};
    // Passing the limit sends SIGXFSZ, which ends the process by default. With it ignored, the
    // write fails with EFBIG instead.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int error = writeNewFile(name, std::string(1000, '#'));
    // The limit and the handler are restored before anything is checked, since the test's own
    // output may go to a file and would be limited too.
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(error, EFBIG);
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SettingsFileTest, ANewFileNeverReplacesOneThatIsThereAndLeavesNothingBehind) {
    const std::string name = (dir_ / "new.conf").string();
    ASSERT_EQ(writeNewFile(name, "first\n"), 0);
    EXPECT_EQ(writeNewFile(name, "second\n"), EEXIST);
    std::ifstream in(name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first\n");
    // One entry means that the refused second write left no temporary file beside the first.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_NE(writeNewFile((dir_ / "missing" / "x.conf").string(), "x"), 0);
}

}  // namespace
}  // namespace zm
