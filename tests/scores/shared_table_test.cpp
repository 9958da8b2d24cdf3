// The table where several games, users and names share it: saves at the same time, folders the
// player may not write, links, files left by killed saves, and the reports of what failed.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/private_copy_files.h"
#include "score_file_fixture.h"
#include "scores/high_score_file.h"
#include "scores/high_score_screen.h"
#include "scores/locked_table.h"

namespace zm::testing {
namespace {

namespace fs = std::filesystem;
using Table = std::vector<StoredEntry>;

class SharedTable : public ScoreFileTest {
protected:
    // This changes the game object, so saves at the same time need a process each, where fork has
    // given them a copy of their own.
    void save(const std::string& name, int32_t score) {
        game.state.currentPlayer = 1;
        game.state.players[1].score = score;
        saveHighScore(game, name, 1);
    }
    // stat follows links, so for a linked table this gives the owner, mode and inode of the file
    // it leads to. On failure the test is marked as failed but goes on with a zeroed struct.
    static struct stat statOf(const fs::path& path) {
        struct stat s {};
        EXPECT_EQ(::stat(path.c_str(), &s), 0) << path;
        return s;
    }
    bool rootRun() const { return geteuid() == 0; }
};

TEST_F(SharedTable, GamesSavingAtTheSameTimeLoseNoEntry) {
    // Five games, two names each: ten entries, every one of them appended to a table not yet
    // full, so any save that merged into a table read before another's write would lose one.
    constexpr int kGames = 5;
    // Losing an entry depends on timing, so a single round could pass by luck.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<int> statuses = exitStatusesInParallel(kGames, [this](int g) {
            save("g" + std::to_string(g) + "a", 100 + g);
            save("g" + std::to_string(g) + "b", 200 + g);
        });
        EXPECT_EQ(statuses, std::vector<int>(kGames, -1));
        // All ten scores differ, so the final order does not depend on which process saved first:
        // 204 down to 200, then 104 down to 100.
        Table expected;
        for (int g = kGames - 1; g >= 0; --g) expected.push_back({"g" + std::to_string(g) + "b", 200 + g});
        for (int g = kGames - 1; g >= 0; --g) expected.push_back({"g" + std::to_string(g) + "a", 100 + g});
        ASSERT_EQ(fileBytes(), bytesOf(expected));
        EXPECT_TRUE(strayFiles().empty());
        // With the table gone, the games of the next round compete to create it as well.
        fs::remove(kScoreFile);
    }
}

// A service whose lock gives up sooner, so that a test need not wait the game's full time.
class ImpatientFiles : public SystemFileService {
public:
    int lockExclusive(FileHandle handle, int /*waitMs*/) override {
        return SystemFileService::lockExclusive(handle, 200);
    }
};

TEST_F(SharedTable, ALockHeldTooLongIsAReportedFailureAndTheTableStays) {
    writeTable({{"a", 50}});
    // A flock lock belongs to the open file, not to the process, so this separate open in the test
    // itself holds up the save as another game would.
    const int holder = ::open(kScoreFile, O_RDWR);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ImpatientFiles files;
    platform.setFileService(&files);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(exitStatusOf([&] { save("n", 99); }), kFileBusyStatus);
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("another game has held it"), std::string::npos) << report;
    EXPECT_NE(report.find("(run-time error " + std::to_string(EWOULDBLOCK) + ")"), std::string::npos) << report;
    ::close(holder);
    EXPECT_EQ(fileBytes(), bytesOf({{"a", 50}}));
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(SharedTable, ReadOnlyFolderWithAWritableTableIsRewrittenInPlace) {
    writeTable({{"a", 50}, {"b", 10}});
    ASSERT_EQ(chmod(kScoreFile, 0666), 0);
    const ino_t inode = statOf(kScoreFile).st_ino;
    // Mode 0555 stops an ordinary user from creating or renaming files in the folder, so the table
    // can be changed only through the file itself, which 0666 allows. The unchanged inode below
    // confirms it.
    EXPECT_EQ(exitStatusAsUnprivileged([&] { save("n", 30); }, fs::perms(0555)), -1);
    EXPECT_EQ(fileBytes(), bytesOf({{"a", 50}, {"n", 30}, {"b", 10}}));
    EXPECT_EQ(statOf(kScoreFile).st_ino, inode);
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(SharedTable, StickySharedFolderWithAnotherUsersTableIsRewrittenInPlaceAndKeepsItsOwner) {
    if (!rootRun()) GTEST_SKIP() << "needs a second user";
    writeTable({{"a", 50}});
    ASSERT_EQ(chmod(kScoreFile, 0666), 0);  // owned by root, writable by all: a shared table
    // In a sticky folder anyone may create a file, but a file can be replaced or deleted only by
    // its owner, the folder's owner or root. The user could make a temporary file here but not put
    // it in place of root's table.
    EXPECT_EQ(exitStatusAsUnprivileged([&] { save("n", 60); }, fs::perms(01777)), -1);
    EXPECT_EQ(fileBytes(), bytesOf({{"n", 60}, {"a", 50}}));
    EXPECT_EQ(statOf(kScoreFile).st_uid, 0u);
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(SharedTable, ANewTableKeepsTheOwnerAndModeOfTheOldOne) {
    if (!rootRun()) GTEST_SKIP() << "needs a second user";
    // A player who may write a table but may not give a file away gets the in-place rewrite;
    // one who may (here root) gets the replacement with the same owner.
    struct Case {
        const char* what;
        uid_t fileOwner;
        bool saveAsNobody;
    };
    for (const Case c : {Case{"root's table saved by another user", 0, true},
                         Case{"another user's table saved by root", kNobody, false}}) {
        SCOPED_TRACE(c.what);
        writeTable({{"a", 50}});
        ASSERT_EQ(chown(kScoreFile, c.fileOwner, c.fileOwner), 0);
        // A new file under the common umask 022 would get 0644, so finding 0646 afterwards shows
        // that the mode was kept.
        ASSERT_EQ(chmod(kScoreFile, 0646), 0);
        if (c.saveAsNobody) {
            EXPECT_EQ(exitStatusAsUnprivileged([&] { save("n", 60); }), -1);
        } else {
            save("n", 60);
        }
        EXPECT_EQ(fileBytes(), bytesOf({{"n", 60}, {"a", 50}}));
        struct stat s = statOf(kScoreFile);
        // A file newly made by root belongs to root, so in the second case these checks hold only
        // if owner and group are handed over to the replacement.
        EXPECT_EQ(s.st_uid, c.fileOwner);
        EXPECT_EQ(s.st_gid, c.fileOwner);
        EXPECT_EQ(s.st_mode & 07777, 0646u);
        EXPECT_TRUE(strayFiles().empty());
        fs::remove(kScoreFile);
    }
}

TEST_F(SharedTable, ALinkedTableGetsTheScoreAndTheLinkStays) {
    fs::create_directories("shared/deeper");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
        std::string file;                                        // where the table is
    };
    // A relative target is resolved from the folder of the link, not from the current one:
    // shared/first.His points to deeper/t.His and so leads to shared/deeper/t.His.
    const std::vector<Case> cases = {
        {"a relative link", {{kScoreFile, "shared/table.His"}}, "shared/table.His"},
        {"a link to a link",
         {{kScoreFile, "shared/first.His"}, {"shared/first.His", "deeper/t.His"}},
         "shared/deeper/t.His"},
        {"an absolute link", {{kScoreFile, (dir_ / "shared/abs.His").string()}}, "shared/abs.His"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(c.file, std::ios::binary) << bytesOf({{"a", 50}});
        ASSERT_EQ(chmod(c.file.c_str(), 0604), 0);
        for (const auto& [name, to] : c.links) fs::create_symlink(to, name);

        save("n", 60);
        // Renaming a new file over the name the game uses would turn the link into a plain file
        // and leave the real table with the old scores.
        for (const auto& [name, to] : c.links) EXPECT_TRUE(fs::is_symlink(name)) << name;
        std::ifstream in(c.file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytesOf({{"n", 60}, {"a", 50}}));
        EXPECT_EQ(statOf(c.file).st_mode & 0777, 0604u);
        for (const auto& [name, to] : c.links) fs::remove(name);
        fs::remove(c.file);
    }
    // strayFiles lists only the test directory itself, so the folders of the real tables are
    // checked here. The one entry left in shared is deeper.
    EXPECT_TRUE(fs::is_empty("shared/deeper"));
    EXPECT_EQ(std::distance(fs::directory_iterator("shared"), {}), 1);
}

TEST_F(SharedTable, ALinkToNoFileYetMakesTheTableWhereItLeads) {
    fs::create_directory("shared");
    fs::create_symlink("shared/table.His", kScoreFile);
    // The link leads nowhere yet, so this is a first save: the table has to be created at the
    // target, with the link left in place.
    save("n", 60);
    EXPECT_TRUE(fs::is_symlink(kScoreFile));
    EXPECT_TRUE(fs::is_regular_file("shared/table.His"));
    EXPECT_EQ(fileBytes(), bytesOf({{"n", 60}}));
}

TEST_F(SharedTable, AHardLinkedTableIsRewrittenInPlaceSoEveryNameSeesIt) {
    writeTable({{"a", 50}});
    fs::create_hard_link(kScoreFile, "other.His");
    // Renaming a new file into place would give it only one of the two names, and the other would
    // keep the old bytes.
    save("n", 60);
    EXPECT_EQ(fileBytes(), bytesOf({{"n", 60}, {"a", 50}}));
    EXPECT_EQ(statOf(kScoreFile).st_ino, statOf("other.His").st_ino);
    EXPECT_EQ(statOf(kScoreFile).st_nlink, 2u);
}

TEST_F(SharedTable, ANameThatLeadsToNoRegularFileIsRefusedAndReported) {
    ASSERT_EQ(mkfifo("pipe", 0666), 0);
    struct Case {
        const char* what;
        std::string leadsTo;
    };
    // Both targets can be opened for writing, so the refusal has to come from the kind of file and
    // not from its permissions.
    for (const Case& c : {Case{"a link to /dev/null", "/dev/null"}, Case{"a link to a pipe", "pipe"}}) {
        SCOPED_TRACE(c.what);
        fs::create_symlink(c.leadsTo, kScoreFile);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(exitStatusOf([&] { save("n", 60); }), kFileFailedStatus);
        std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("is not a regular file (run-time error " + std::to_string(kNotAFileError) + ")"),
                  std::string::npos)
            << report;
        EXPECT_TRUE(fs::is_symlink(kScoreFile));
        fs::remove(kScoreFile);
    }
    EXPECT_TRUE(fs::is_fifo("pipe"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(SharedTable, FilesLeftByKilledSavesAreRemovedByTheNextSave) {
    writeTable({{"a", 50}});
    // Leftovers are recognised by the table's name, .tmp- and a number. An x or nothing after the
    // dash does not count, nor does a file named after another table.
    for (const char* name :
         {"Zorblem.His.tmp-1", "Zorblem.His.tmp-99999999", "Zorblem.His.tmp-x", "Other.tmp-5", "Zorblem.His.tmp-"}) {
        std::ofstream(name) << "half a table";
    }
    save("low", 1);  // the table changes
    std::vector<std::string> left = strayFiles();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Other.tmp-5", "Zorblem.His.tmp-", "Zorblem.His.tmp-x"}));

    // Even a save that leaves the table as it is clears them.
    Table full;
    for (int i = 0; i < 10; ++i) full.push_back({"f", 100});
    writeTable(full);
    std::ofstream("Zorblem.His.tmp-42") << "";
    save("low", 1);
    EXPECT_FALSE(fs::exists("Zorblem.His.tmp-42"));
}

TEST_F(SharedTable, ReportsNameTheFullPathAndWhatWasBeingDone) {
    const std::string table = "the high-score table " + (dir_ / kScoreFile).string();
    struct Case {
        const char* what;
        std::function<void()> prepare;
        fs::perms dirMode;
        std::string report;
    };
    // The wording tells what was refused. In the first case the folder is open and the table's own
    // mode refuses; in the second there is no table and the folder refuses a new one.
    const std::vector<Case> cases = {
        {"a table the player may not write",
         [] {
             writeTable({{"a", 5}}), chmod(kScoreFile, 0444);
         },
         fs::perms::all, "cannot write " + table + ": Permission denied"},
        {"no table in a folder the player may not write", [] {}, fs::perms(0555),
         "cannot create " + table + ": Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        ::testing::internal::CaptureStderr();
        // In a root run the save happens in a forked child. Its report is still caught, because
        // the capture redirects the file descriptor that the child inherits.
        int status = exitStatusAsUnprivileged([&] { save("n", 60); }, c.dirMode);
        std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, kFileFailedStatus);
        EXPECT_NE(report.find(c.report + " (run-time error " + std::to_string(EACCES) + ")"), std::string::npos)
            << report;
        // After a forked run the folder is still at dirMode, so the owner's bits are put back
        // here.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove(kScoreFile);
    }
}

TEST_F(SharedTable, AReplaysSavesGoToAPrivateCopyThatSeesThePlayersTable) {
    fs::create_directory("shared");
    std::ofstream("shared/real.His", std::ios::binary) << bytesOf({{"a", 50}});
    fs::create_symlink("shared/real.His", kScoreFile);
    std::string folder;
    {
        // The inner block ends the life of files, and the private folder must be gone by the check
        // after it. The folder's name and the copy's bytes are therefore read inside the block.
        PrivateCopyFiles files;
        ASSERT_TRUE(files.ok());
        folder = fs::path(files.copyOf(kScoreFile)).parent_path().string();
        platform.setFileService(&files);
        // The table screen shows the player's table; both names go into the copy, one after the other.
        setScores(60, 40);
        platform.typeKeys("Ann\rBob\r");
        // The copy starts from the player's table: Ann with 60 goes above a with 50, Bob with 40
        // below. Finding both names shows that the second save built on what the first one left.
        EXPECT_EQ(exitStatusOf([&] { showHighScores(game); }), -1);
        EXPECT_NE(platform.text().rowBytes(5).find("Ann"), std::string::npos);
        EXPECT_NE(platform.text().rowBytes(6).find("a "), std::string::npos);
        std::ifstream copy(files.copyOf(kScoreFile), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}),
                  bytesOf({{"Ann", 60}, {"a", 50}, {"Bob", 40}}));
        // The platform outlives files, so the pointer is cleared before the block ends.
        platform.setFileService(nullptr);
    }
    EXPECT_EQ(fileBytes(), bytesOf({{"a", 50}}));
    EXPECT_TRUE(fs::is_symlink(kScoreFile));
    EXPECT_EQ(std::distance(fs::directory_iterator("shared"), {}), 1);
    EXPECT_FALSE(fs::exists(folder)) << "the private folder is removed with its copies";

    // Without a table of the player's, the replay's table is made in the private folder alone.
    fs::remove(kScoreFile);
    PrivateCopyFiles files;
    platform.setFileService(&files);
    // With the link removed there is no table under the game's name to copy, so this save has to
    // create one, although shared/real.His still exists.
    save("n", 5);
    platform.setFileService(nullptr);
    EXPECT_FALSE(fs::exists(kScoreFile));
    EXPECT_TRUE(fs::exists(files.copyOf(kScoreFile)));
}

}  // namespace
}  // namespace zm::testing
