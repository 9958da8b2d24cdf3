#pragma once
// Each test runs in a fresh directory of its own, where "Zorblem.His" is looked up.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <vector>

#include "game/game.h"
#include "scores/high_score_entry.h"
#include "support/fake_platform.h"

namespace zm::testing {

inline constexpr const char* kScoreFile = "Zorblem.His";

struct StoredEntry {
    std::string name;  // padded to ten by the helpers below
    int32_t score;
};

inline std::string bytesOf(const std::vector<StoredEntry>& entries) {
    std::string bytes;
    for (const StoredEntry& e : entries) {
        HighScoreRecord r = encodeRecord(HighScoreEntry::fromTypedName(e.name, e.score));
        bytes.append(r.begin(), r.end());
    }
    return bytes;
}

class ScoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldDir_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "zm-scores-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        game.highScoreFile = kScoreFile;
    }
    void TearDown() override {
        std::filesystem::current_path(oldDir_);
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
#ifdef _WIN32
            // A read-only file cannot be removed on Windows.
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
#endif
            if (e.is_directory() && !e.is_symlink()) {
                std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add);
            }
        }
        std::filesystem::remove_all(dir_);
    }

    static void writeFile(const std::string& bytes) { std::ofstream(kScoreFile, std::ios::binary) << bytes; }
    static void writeTable(const std::vector<StoredEntry>& entries) { writeFile(bytesOf(entries)); }
    static bool fileExists() { return std::filesystem::exists(kScoreFile); }
    static std::string fileBytes() {
        std::ifstream in(kScoreFile, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Every name in the directory but the score file: what a save may have left behind.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            if (e.path().filename() != kScoreFile) names.push_back(e.path().filename().string());
        }
        return names;
    }
    // The exit status the call ended the program with, or -1 when it returned.
    static int exitStatusOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const ProgramExit& e) {
            return e.status;
        }
        return -1;
    }

    // As exitStatusOf, but where file permissions hold: a root test run does the call in a
    // child process that has given up root (the test directory is opened to everyone first, or
    // given `dirMode`).
    int exitStatusAsUnprivileged(const std::function<void()>& call,
                                 std::filesystem::perms dirMode = std::filesystem::perms::all) {
        std::filesystem::permissions(dir_, dirMode);
#ifdef _WIN32
        // No root to give up: the permissions hold for every process.
        if (true) {
#else
        if (geteuid() != 0) {
#endif
            int status = exitStatusOf(call);
            std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
            return status;
        }
#ifndef _WIN32
        pid_t child = fork();
        if (child == 0) {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kCannotGiveUpRoot);
            _exit(exitStatusOf(call) & 0xff);
        }
        return statusOfChild(child);
#endif
    }
#ifndef _WIN32
    // The exit statuses of `count` calls run at the same time, each in a process of its own.
    static std::vector<int> exitStatusesInParallel(int count, const std::function<void(int)>& call) {
        std::vector<pid_t> children;
        for (int i = 0; i < count; ++i) {
            pid_t child = fork();
            if (child == 0) _exit(exitStatusOf([&] { call(i); }) & 0xff);
            children.push_back(child);
        }
        std::vector<int> statuses;
        for (pid_t child : children) statuses.push_back(statusOfChild(child));
        return statuses;
    }

    static constexpr uid_t kNobody = 65534;
    static constexpr int kCannotGiveUpRoot = 254;

    // As exitStatusOf gives it: a child's 255 is the -1 of a call that returned.
    static int statusOfChild(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status)) return -2;
        return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
    }
#endif

    void setScores(int32_t p1, int32_t p2) {
        game.state.players[1].score = p1;
        game.state.players[2].score = p2;
    }

    FakePlatform platform;
    Game game{platform};
    std::filesystem::path dir_;

private:
    std::filesystem::path oldDir_;
};

}  // namespace zm::testing
