/*
 * Checks how readPlainFile, notAFile and fullPath treat real paths on disk, from regular files and
 * links to pipes and a deleted folder. The fixture makes a new temporary folder before a test and
 * removes it with its contents afterwards, so the tests share no files. The second test also moves
 * the process into that folder and has to move it back at its end.
 */
#include "platform/plain_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zm {
namespace {

namespace fs = std::filesystem;

class PlainFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zm-plain-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in place, so dir_ can take the pattern
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

// A pipe without a writer, a folder, a device: each is told for what it is, and none is waited on.
TEST_F(PlainFileTest, OnlyARegularFileOrALinkToOneIsRead) {
    std::ofstream(dir_ / "file") << "bytes";
    fs::create_symlink(dir_ / "file", dir_ / "link");
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir_ / "pipe", dir_ / "link-to-pipe");
    fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
    struct Case {
        std::string path;
        std::string why;  // empty: read
    };
    const Case cases[] = {
        {(dir_ / "file").string(), ""},
        {(dir_ / "link").string(), ""},
        {(dir_ / "folder").string(), "it is a directory, not a file"},
        {(dir_ / "pipe").string(), "it is a named pipe, not a file"},
        {(dir_ / "link-to-pipe").string(), "it is a named pipe, not a file"},
        {"/dev/null", "it is a character device, not a file"},
        {(dir_ / "missing").string(), "No such file or directory"},
        {(dir_ / "dangling").string(), "No such file or directory"},
    };
    for (const Case& c : cases) {
        // The old contents show that a refused path leaves the string empty, not untouched.
        std::string bytes = "old";
        EXPECT_EQ(readPlainFile(c.path, bytes, 100), c.why) << c.path;
        EXPECT_EQ(bytes, c.why.empty() ? "bytes" : "") << c.path;
        // A path that leads nowhere fails to be read but is no wrong kind of file, so notAFile
        // answers it with an empty string.
        const bool there = c.why.find("No such") == std::string::npos;
        EXPECT_EQ(notAFile(c.path), there ? c.why : "") << c.path;
    }
    std::string bytes;
    // The limit cuts without an error: 3 of the 5 bytes come back.
    EXPECT_EQ(readPlainFile((dir_ / "file").string(), bytes, 3), "");
    EXPECT_EQ(bytes, "byt");
}

TEST_F(PlainFileTest, AFullPathIsTakenFromTheCurrentFolderEvenWhenThatHasBeenDeleted) {
    const fs::path was = fs::current_path();
    fs::create_directory(dir_ / "here");
    ASSERT_EQ(chdir((dir_ / "here").c_str()), 0);
    const std::string here = (dir_ / "here").string();
    struct Case {
        std::string name;
        std::string path;
    };
    // No folder a exists here, so ./a/../ has to be resolved from the text alone.
    const Case cases[] = {
        {"Zorblem.His", here + "/Zorblem.His"},
        {"./a/../Zorblem.His", here + "/Zorblem.His"},
        {"/var/games//Zorblem.His", "/var/games/Zorblem.His"},
    };
    for (const Case& c : cases) EXPECT_EQ(fullPath(c.name), c.path) << c.name;
    fs::remove(dir_ / "here");
    EXPECT_EQ(fullPath("Zorblem.His"), here + "/Zorblem.His (in the current folder, which has been deleted)");
    EXPECT_EQ(fullPath("/var/games/Zorblem.His"), "/var/games/Zorblem.His");
    // The current folder belongs to the whole process, so later tests would otherwise start in a
    // deleted one.
    ASSERT_EQ(chdir(was.c_str()), 0);
}

}  // namespace
}  // namespace zm
