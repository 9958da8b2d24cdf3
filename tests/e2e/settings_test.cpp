// The settings file of window runs: written commented on first run, read at start, every bad
// value named by file, line and setting with exit status 2, unknown settings kept. These runs
// are given no display, so a good file ends with status 1 once it has been read.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "e2e/run_binary.h"

namespace zm {
namespace {

namespace fs = std::filesystem;
using e2e::readFile;
using e2e::RunFolder;
using e2e::runIn;
using e2e::writeFile;

constexpr int kNoDisplay = 1;
constexpr int kBadOption = 2;

// No display for the runs of a test, as on a machine without one.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (const char* value = std::getenv(name)) kept_.emplace_back(name, value);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : kept_) setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> kept_;
};

fs::path defaultSettings(const RunFolder& folder) { return folder.path() / "xdg-config/zorblemunk/zorblemunk.conf"; }

TEST_F(SettingsFile, FirstRunWritesACommentedFileWhoseEveryLineIsAGoodSetting) {
    RunFolder folder;
    e2e::RunResult r = runIn(folder, {});
    EXPECT_EQ(r.status, kNoDisplay) << r.err;
    const std::string text = readFile(defaultSettings(folder));
    for (const char* setting :
         {"#scale = 2", "#fullscreen = false", "#volume = 50", "#speaker-filter = \"on\"",
          "#player1-keys = \"e s f c\"", "#player2-keys = \"8/kp8 4/kp4 6/kp6 2/kp2\"",
          "#pause-when-unfocused = \"on\"", "#scores = \"\"", "#pad-mappings = \"\"", "#square-pixels = false",
          "#integer-scaling = false", "#scaler = \"sharp\"", "#crt = false"}) {
        EXPECT_NE(text.find(std::string("\n") + setting + "\n"), std::string::npos) << setting << " in\n" << text;
    }
    // The next run leaves it as it is.
    writeFile(defaultSettings(folder), text + "# mine\n");
    r = runIn(folder, {});
    EXPECT_EQ(readFile(defaultSettings(folder)), text + "# mine\n");
    // With every setting line uncommented as it stands, the file is still good (empty paths mean the defaults).
    const std::string used = std::regex_replace(text, std::regex("\n#([a-z0-9-]+ = )"), "\n$1");
    EXPECT_FALSE(std::regex_search(used, std::regex("\n#[^ ]"))) << "a commented line that is no setting:\n" << text;
    writeFile(folder.path() / "all.conf", used);
    r = runIn(folder, {"--config", "all.conf"});
    EXPECT_EQ(r.status, kNoDisplay) << r.err << used;
    EXPECT_EQ(r.err.find("all.conf"), std::string::npos) << r.err;
}

TEST_F(SettingsFile, ABadValueIsNamedByFileLineAndSettingAndEndsTheRunLikeABadOption) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"scale = 2\nvolume = 200\n", "s.conf:2: volume: the value must be a whole number from 0 to 100, not 200"},
        {"volume = true\n",
         "s.conf:1: volume: the value must be a whole number from 0 to 100, not true"},  // a switch is no number
        {"volume = \"0x10\"\n", "s.conf:1: volume: the value must be a whole number from 0 to 100, not 0x10"},
        {"fullscreen = 1\n", "s.conf:1: fullscreen: the value must be true or false, not 1"},
        {"speaker-filter = \"loud\"\n", "s.conf:1: speaker-filter: the value must be on or off, not loud"},
        {"scaler = \"round\"\n", "s.conf:1: scaler: the value must be sharp, pixel or smooth, not round"},
        {"\n\nscale = [1, 2]\n", "s.conf:3: scale: a setting takes one value"},
        {"[window]\nscale = 2\n", "s.conf:1: window: a setting takes one value"},
        {"scale = 07:32:00\n",
         "s.conf:1: scale: a setting takes one value (a string in quotes, a number, or true or "
         "false), not a time of day"},
        {"scores = true\n", "s.conf:1: scores: the value must be a file name in quotes, not true"},
        {"pad-mappings = 5\n", "s.conf:1: pad-mappings: the value must be a file name in quotes, not 5"},
        {"scale = \n", "s.conf:1: "},  // not TOML at all
        {"player1-keys = \"w a d\"\n", "s.conf:1: player1-keys: four keys are needed"},
        {"player2-keys = \"up left right f12\"\n", "s.conf:1: player2-keys: no key is called \"f12\""},
        {"player1-keys = \"w a d s\"\nplayer2-keys = \"up s right down\"\n",
         "the keys clash: player 2's left key \"s\" is already player 1's down key"},
    };
    for (const Case& c : cases) {
        RunFolder folder;
        writeFile(folder.path() / "s.conf", c.file);
        const e2e::RunResult r = runIn(folder, {"--config", "s.conf"});
        EXPECT_EQ(r.status, kBadOption) << c.file;
        EXPECT_NE(r.err.find("zorblemunk: " + std::string(c.message)), std::string::npos) << c.file << r.err;
        EXPECT_EQ(readFile(folder.path() / "s.conf"), c.file) << "the file stays as the user wrote it";
    }
}

// A table name of so many parts, each "a", joined by dots.
std::string manyParts(int parts) {
    std::string key = "a";
    for (int i = 1; i < parts; ++i) key += ".a";
    return key;
}

// Files no settings file is: a key of tens of thousands of parts (it took the parser down with
// the stack) and a file of megabytes are refused, before they are parsed, like a bad value.
TEST_F(SettingsFile, AFileNoSettingsCouldFillIsRefusedBeforeItIsParsed) {
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"volume = 5\n[" + manyParts(40'000) + "]\n", "s.conf:2: a.a.a.a.a.a.a."},
        {manyParts(40'000) + " = 1\n", "s.conf:1: a.a.a.a.a.a.a."},
        {"scores = \"x\"\nx = {" + manyParts(400'000) + " = 1}\n", "s.conf:2: a.a.a.a.a.a.a."},
        {"volume = 5\nscaler = \"" + std::string(2 << 20, 'x') + "\"\n",
         "s.conf:2: the file goes on past 1 MiB here, which is far more than settings take: it is not read"},
    };
    for (const Case& c : cases) {
        RunFolder folder;
        writeFile(folder.path() / "s.conf", c.file);
        const e2e::RunResult r = runIn(folder, {"--config", "s.conf"});
        EXPECT_EQ(r.status, kBadOption) << r.err.substr(0, 300);
        EXPECT_NE(r.err.find("zorblemunk: " + c.message), std::string::npos) << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 300u) << r.err.substr(0, 300);
    }
}

// A folder, a named pipe or a device where a file is wanted is named for what it is at the
// start, and never waited on (a pipe without a writer would hold the start for ever).
TEST_F(SettingsFile, ANameThatLeadsToNoFileIsRefusedForWhatItIs) {
    struct Case {
        std::vector<std::string> args;
        std::string conf;  // s.conf, when not empty
        bool pipeAtTheDefaultPlace;
        std::string message;
    };
    const Case cases[] = {
        {{"--config", "a-folder"}, "", false, "zorblemunk: a-folder: cannot read it: it is a directory, not a file"},
        {{"--config", "a-pipe"}, "", false, "zorblemunk: a-pipe: cannot read it: it is a named pipe, not a file"},
        {{}, "", true, "/xdg-config/zorblemunk/zorblemunk.conf: cannot read it: it is a named pipe, not a file"},
        {{"--scores", "a-pipe"}, "", false, "zorblemunk: --scores: a-pipe: it is a named pipe, not a file"},
        {{"--scores", "a-folder"}, "", false, "zorblemunk: --scores: a-folder: it is a directory, not a file"},
        {{"--config", "s.conf"},
         "scores = \"a-pipe\"\n",
         false,
         "zorblemunk: s.conf:1: scores: a-pipe: it is a named pipe, not a file"},
    };
    for (const Case& c : cases) {
        RunFolder folder;
        fs::create_directory(folder.path() / "a-folder");
        ASSERT_EQ(mkfifo((folder.path() / "a-pipe").c_str(), 0600), 0);
        if (c.pipeAtTheDefaultPlace) {
            fs::create_directories(defaultSettings(folder).parent_path());
            ASSERT_EQ(mkfifo(defaultSettings(folder).c_str(), 0600), 0);
        }
        if (!c.conf.empty()) writeFile(folder.path() / "s.conf", c.conf);
        const e2e::RunResult r = runIn(folder, c.args);
        EXPECT_EQ(r.status, kBadOption) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// However long what the user wrote, a message quotes the first 80 characters of it.
TEST_F(SettingsFile, AMessageQuotesAtMostEightyCharactersOfAValue) {
    const std::string longWord(100'000, 'x');
    const std::string quoted = std::string(80, 'x') + "...";
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"volume = \"" + longWord + "\"\n",
         "s.conf:1: volume: the value must be a whole number from 0 to 100, not " + quoted + "\n"},
        {"scaler = \"" + longWord + "\"\n",
         "s.conf:1: scaler: the value must be sharp, pixel or smooth, not " + quoted},
        {"fullscreen = \"" + longWord + "\"\n", "s.conf:1: fullscreen: the value must be true or false, not " + quoted},
        {"player1-keys = \"" + longWord + "\"\n",
         "s.conf:1: player1-keys: four keys are needed, for up, left, right and down (alternatives joined by /), not "
         "\"" +
             quoted + "\""},
        {"player1-keys = \"a b c " + longWord + "\"\n", "s.conf:1: player1-keys: no key is called \"" + quoted + "\""},
        {"\"" + longWord + "\" = 1\n", "s.conf:1: " + quoted + ": no such setting"},
    };
    for (const Case& c : cases) {
        RunFolder folder;
        writeFile(folder.path() / "s.conf", c.file);
        const e2e::RunResult r = runIn(folder, {"--config", "s.conf"});
        EXPECT_NE(r.err.find("zorblemunk: " + c.message), std::string::npos) << r.err.substr(0, 400);
        EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 400);
    }
    RunFolder folder;
    const e2e::RunResult r = runIn(folder, {"--volume", longWord});
    EXPECT_NE(r.err.find("zorblemunk: --volume: the value must be a whole number from 0 to 100, not " + quoted + "\n"),
              std::string::npos)
        << r.err.substr(0, 400);
    EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 400);
}

TEST_F(SettingsFile, UnknownSettingsAreWarnedAboutAndTheCommandLineWins) {
    RunFolder folder;
    const std::string file = "scale = 3\nwidescreen = true\nheadless = true\nvolume = 200\n";
    writeFile(folder.path() / "s.conf", file);
    const e2e::RunResult r = runIn(folder, {"--config", "s.conf", "--volume", "7"});
    EXPECT_EQ(r.status, kNoDisplay) << r.err;
    EXPECT_NE(r.err.find("s.conf:2: widescreen: no such setting; the line is left as it is and not used"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("s.conf:3: headless: only the command line takes --headless"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(folder.path() / "s.conf"), file);
}

TEST_F(SettingsFile, AMissingFileNamedByOptionIsAnErrorAndHeadlessRunsReadNone) {
    RunFolder folder;
    e2e::RunResult r = runIn(folder, {"--config", "nowhere.conf"});
    EXPECT_EQ(r.status, kBadOption);
    EXPECT_NE(r.err.find("nowhere.conf: cannot read it"), std::string::npos) << r.err;

    fs::create_directories(defaultSettings(folder).parent_path());
    writeFile(defaultSettings(folder), "volume = 200\n");
    r = e2e::runScript(folder, "0 keys q\n");
    EXPECT_EQ(r.status, 3) << r.err;  // the title page waits on: the script ran, the file was never read
    EXPECT_EQ(r.err.find("volume"), std::string::npos) << r.err;
}

TEST_F(SettingsFile, KeysThatClashOnTheCommandLineAreRefused) {
    RunFolder folder;
    const e2e::RunResult r = runIn(folder, {"--player1-keys", "8 4 6 2"});
    EXPECT_EQ(r.status, kBadOption);
    EXPECT_NE(r.err.find("zorblemunk: the keys clash: player 2's up key \"8\" is already player 1's up key"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace zm
