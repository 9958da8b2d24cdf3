// Whole output files: a failed write keeps the file it was to replace, and the replacing write
// leaves links, shared files, permissions and devices as they were.
#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zm {
namespace {

namespace fs = std::filesystem;

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zm-whole-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string contentOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void put(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::vector<std::string> namesInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// The disk fills up after `room` bytes of any file (the process's file size limit stands for it).
int writeOnAFullDisk(const std::string& file, const std::string& bytes, rlim_t room) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const rlimit full{room, old.rlim_max};
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    setrlimit(RLIMIT_FSIZE, &full);
    const int error = writeWholeFile(file, bytes);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return error;
}

TEST_F(WholeFile, AFullDiskKeepsTheOlderFileAndLeavesNothingBesideIt) {
    put(path("shot.png"), "the older shot");
    EXPECT_EQ(writeOnAFullDisk(path("shot.png"), std::string(8192, 'n'), 4096), EFBIG);
    EXPECT_EQ(contentOf(path("shot.png")), "the older shot");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"shot.png"});
    // A first dump that fails leaves no file at all.
    EXPECT_EQ(writeOnAFullDisk(path("new.txt"), std::string(8192, 'n'), 4096), EFBIG);
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"shot.png"});
}

TEST_F(WholeFile, ALinkStaysALinkAndItsFileGetsTheBytes) {
    fs::create_directory(dir_ / "real");
    put(path("real/state.json"), "old");
    fs::create_symlink("real/state.json", dir_ / "state.json");
    ASSERT_EQ(writeWholeFile(path("state.json"), "new"), 0);
    EXPECT_TRUE(fs::is_symlink(dir_ / "state.json"));
    EXPECT_EQ(contentOf(path("real/state.json")), "new");
}

TEST_F(WholeFile, AFileWithSeveralNamesIsWrittenForAllOfThem) {
    put(path("a.txt"), "old");
    fs::create_hard_link(dir_ / "a.txt", dir_ / "b.txt");
    ASSERT_EQ(writeWholeFile(path("a.txt"), "new"), 0);
    EXPECT_EQ(contentOf(path("b.txt")), "new");
    EXPECT_EQ(fs::hard_link_count(dir_ / "a.txt"), 2u);
}

TEST_F(WholeFile, TheNewFileKeepsTheOldOnesPermissions) {
    put(path("text.txt"), "old");
    fs::permissions(dir_ / "text.txt", fs::perms(0600));
    ASSERT_EQ(writeWholeFile(path("text.txt"), "new"), 0);
    EXPECT_EQ(fs::status(dir_ / "text.txt").permissions() & fs::perms::mask, fs::perms(0600));
    EXPECT_EQ(contentOf(path("text.txt")), "new");
}

// Where no new file can be made beside it, a file the process may write is written in place.
TEST_F(WholeFile, AWritableFileInAFolderThatIsNotIsWrittenInPlace) {
    put(path("text.txt"), "old");
    fs::permissions(dir_ / "text.txt", fs::perms(0666));
    fs::permissions(dir_, fs::perms(0555));
    const std::string file = path("text.txt");
    pid_t child = fork();
    if (child == 0) {
        // Root may write any folder: the write is made as a user without rights of its own.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        _exit(writeWholeFile(file, "new") & 0x7f);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contentOf(file), "new");
}

TEST_F(WholeFile, ADeviceIsWrittenWhereItIs) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(writeWholeFile("/dev/full", "bytes"), ENOSPC);
    EXPECT_EQ(writeWholeFile("/dev/null", "bytes"), 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace zm
