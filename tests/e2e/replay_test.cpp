// Recordings of window games: a game typed into the real window with --record and --dumps is
// replayed headless and in the window, and every dump of the replays is the window's, byte for
// byte. A closed window ends the recording so that the replay quits there too; a key ends a
// replay in the window.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include "e2e/run_binary.h"
#include "e2e/x_session.h"

namespace zm::e2e {
namespace {

using namespace std::chrono_literals;

// Checkpoints of the recorded game: the title page at its first key poll, the maze before the
// first tick, a state between the two players' key polls of a tick, and one well into play.
constexpr const char* kDumps =
    "0@1 text title.txt\n"
    "3000 shot start.png\n"
    "3000 state start.json\n"
    "5000@1 state between_polls.json\n"
    "6500 state late.json\n"
    "6500 shot late.png\n";
const std::vector<std::string> kDumpFiles = {"title.txt",          "start.png", "start.json",
                                             "between_polls.json", "late.json", "late.png"};

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTool("Xvfb") || !haveTool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        x_.emplace(dir_.path() / "xvfb.log");
        ASSERT_TRUE(x_->ok()) << "Xvfb did not start";
    }

    // Starts the game in its window in folder with these options.
    Child& startGame(const RunFolder& folder, const std::vector<std::string>& options, bool focus = true) {
        std::vector<std::string> argv = {ZM_BINARY};
        argv.insert(argv.end(), options.begin(), options.end());
        game_.emplace(argv, std::vector<std::string>{"DISPLAY=" + x_->display(), "SDL_AUDIODRIVER=dummy"},
                      folder.path(), folder.path() / "game.log");
        if (focus) {
            EXPECT_TRUE(x_->focusGameWindow()) << "no window appeared: " << readFile(folder.path() / "game.log");
        }
        return *game_;
    }

    static bool waitForFile(const fs::path& path, std::chrono::seconds timeout) {
        return waitFor([&] { return fs::exists(path); }, timeout);
    }

    static void expectSameDumps(const RunFolder& expected, const RunFolder& actual, const std::string& what) {
        for (const std::string& name : kDumpFiles) {
            ASSERT_TRUE(fs::exists(actual.path() / name)) << what << " did not write " << name;
            EXPECT_TRUE(readFile(expected.path() / name) == readFile(actual.path() / name))
                << what << ": " << name << " differs";
        }
    }

    RunFolder dir_;
    std::optional<XSession> x_;
    std::optional<Child> game_;
};

TEST_F(ReplayTest, RecordedWindowGameReplaysWithTheWindowsDumps) {
    RunFolder played;
    writeFile(played.path() / "dumps.txt", kDumps);
    Child& game = startGame(played, {"--record", "rec.txt", "--dumps", "dumps.txt"});

    // Sound off, colour play, a game; steering keys of both players at uneven moments, some
    // during the level's opening pause and some in play; quit once the last checkpoint is taken.
    x_->type("yc ");
    const std::pair<std::chrono::milliseconds, std::string> steering[] = {
        {700ms, "f"}, {450ms, "8"}, {1300ms, "e4"}, {380ms, "c"}, {910ms, "6s"}, {260ms, "2"}, {640ms, "f"}};
    for (const auto& [pause, keys] : steering) {
        std::this_thread::sleep_for(pause);
        x_->type(keys);
    }
    ASSERT_TRUE(waitForFile(played.path() / "late.png", kPatience)) << readFile(played.path() / "game.log");
    x_->type("q");
    std::optional<int> status = game.wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the recorded game did not end on q";
    ASSERT_EQ(*status, 0) << readFile(played.path() / "game.log");
    const std::string recording = readFile(played.path() / "rec.txt");
    ASSERT_NE(recording.find(" clock "), std::string::npos) << "the calibration's clock readings:\n" << recording;

    RunFolder headless;
    writeFile(headless.path() / "rec.txt", recording);
    RunResult replayed = runIn(headless, {"--headless", "--script", "rec.txt"});
    EXPECT_EQ(replayed.status, 0) << replayed.err << "\n" << recording;
    EXPECT_EQ(replayed.err, "");
    expectSameDumps(played, headless, "the headless replay");

    RunFolder window;
    writeFile(window.path() / "rec.txt", recording);
    Child& shown = startGame(window, {"--replay", "rec.txt"}, false);
    status = shown.wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the replay in the window did not end";
    EXPECT_EQ(*status, 0) << readFile(window.path() / "game.log");
    expectSameDumps(played, window, "the replay in the window");
}

TEST_F(ReplayTest, ClosingTheWindowEndsTheRecordingAndItsReplayQuitsThere) {
    RunFolder played;
    Child& game = startGame(played, {"--record", "rec.txt"});
    x_->type("c");
    // The c is in the recording once the game has it: the ending comes after it.
    waitFor([&] { return readFile(played.path() / "rec.txt").find(" keys c\n") != std::string::npos; }, kPatience);
    ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
    std::optional<int> status = game.wait(kPatience);
    ASSERT_TRUE(status.has_value());
    ASSERT_EQ(*status, 0) << readFile(played.path() / "game.log");
    const std::string recording = readFile(played.path() / "rec.txt");
    ASSERT_NE(recording.find(" keys c\n"), std::string::npos) << recording;
    EXPECT_TRUE(recording.ends_with(" quit\n")) << recording;

    // Without the quit the replay would wait at the start prompt for a key it never gets.
    RunFolder headless;
    writeFile(headless.path() / "rec.txt", recording);
    RunResult replayed = runIn(headless, {"--headless", "--script", "rec.txt"});
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "");
}

// A script written by hand has its keys at times where the game waits for a key and its clock
// stands still: the headless run jumps there, and the window waits out the time, to the same end.
TEST_F(ReplayTest, AHandWrittenScriptRunsInTheWindowToTheEndItHasHeadless) {
    const std::string script = "0 keys c\n10 text prompt.txt\n10 keys <space>\n3000 keys q\n";
    RunFolder headless;
    RunResult run = runScript(headless, script);
    ASSERT_EQ(run.status, 0) << run.err;

    RunFolder window;
    writeFile(window.path() / "run.script", script);
    Child& game = startGame(window, {"--replay", "run.script"}, false);
    std::optional<int> status = game.wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the replay in the window hung";
    EXPECT_EQ(*status, 0) << readFile(window.path() / "game.log");
    EXPECT_EQ(readFile(window.path() / "prompt.txt"), readFile(headless.path() / "prompt.txt"));
}

// A replay plays the table screen on a copy of the player's table: the names typed in it show
// there and go into the copy, never into the player's own file (wherever the window keeps it).
TEST_F(ReplayTest, AReplayNeverChangesThePlayersTable) {
    // Sound off, a game at full speed once play begins; nobody scores, so both players type a
    // name when the game is over. The clock readings make the window's speed the headless one.
    std::string game = "0 clock 12:00:00.00\n0 clock 12:00:00.00\n0 keys y\n1 keys c\n10 keys <space>\n";
    for (int at = 3100; at < 3600; at += 100) game += std::to_string(at) + " keys +++++++++++\n";
    RunFolder probe;
    RunResult untilTable = runScript(probe, game);
    ASSERT_EQ(untilTable.status, 3) << untilTable.err;
    const size_t at = untilTable.err.find("(at ");
    ASSERT_NE(at, std::string::npos) << untilTable.err;
    const std::string tableMs = std::to_string(std::stoll(untilTable.err.substr(at + 4)));
    const std::string script =
        game + tableMs + " keys Ann<enter>Bob<enter>\n" + tableMs + " text table.txt\n" + tableMs + " keys q\n";

    RunFolder headless;
    ASSERT_EQ(runScript(headless, script).status, 0);
    ASSERT_NE(readFile(headless.path() / "Zorblem.His").find("Ann"), std::string::npos);

    RunFolder window;
    const std::string stored(15, '\x01');
    const fs::path dataTable = window.path() / "data/zorblemunk/Zorblem.His";
    fs::create_directories(dataTable.parent_path());
    for (const fs::path& table : {window.path() / "Zorblem.His", dataTable}) writeFile(table, stored);
    writeFile(window.path() / "run.script", script);
    std::vector<std::string> argv = {ZM_BINARY, "--replay", "run.script"};
    game_.emplace(argv,
                  std::vector<std::string>{"DISPLAY=" + x_->display(), "SDL_AUDIODRIVER=dummy",
                                           "XDG_DATA_HOME=" + (window.path() / "data").string()},
                  window.path(), window.path() / "game.log");
    std::optional<int> status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the replay in the window did not end";
    EXPECT_EQ(*status, 0) << readFile(window.path() / "game.log");
    EXPECT_EQ(readFile(window.path() / "table.txt"), readFile(headless.path() / "table.txt"));
    for (const fs::path& table : {window.path() / "Zorblem.His", dataTable}) {
        EXPECT_EQ(readFile(table), stored) << table;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dataTable.parent_path()), {}), 1);
}

TEST_F(ReplayTest, AKeyEndsAReplayInTheWindow) {
    RunFolder folder;
    writeFile(folder.path() / "long.txt", "0 keys yc<space>\n4000 text playing.txt\n600000 keys q\n");
    Child& game = startGame(folder, {"--replay", "long.txt"});
    ASSERT_TRUE(waitForFile(folder.path() / "playing.txt", kPatience)) << readFile(folder.path() / "game.log");
    x_->type("x");
    std::optional<int> status = game.wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the replay went on after a key";
    EXPECT_EQ(*status, 0) << readFile(folder.path() / "game.log");
}

// The window's layer holds the game wherever it opens, and never reaches its picture: a window
// run with --dumps, the layer opened and closed again, dumps what the same run without it does.
// The game is a replay, so that both runs are the same game.
TEST_F(ReplayTest, OpeningTheLayerDuringAReplayLeavesEveryDumpAsItWas) {
    const std::string script =
        "0 clock 12:00:00.00\n0 clock 12:00:00.00\n0 keys y\n1 keys c\n10 keys <space>\n3400 keys f\n"
        "4200 keys 8\n6500 keys q\n";
    const std::string dumpTimes =
        "0@1 text title.txt\n3000 shot start.png\n3000 state start.json\n"
        "5000 state between.json\n6500 state late.json\n6500 shot late.png\n";
    const std::vector<std::string> dumps = {"title.txt",    "start.png", "start.json",
                                            "between.json", "late.json", "late.png"};
    RunFolder plain;
    writeFile(plain.path() / "run.script", script);
    writeFile(plain.path() / "dumps.txt", dumpTimes);
    Child& first = startGame(plain, {"--replay", "run.script", "--dumps", "dumps.txt"}, false);
    std::optional<int> status = first.wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the replay in the window hung";
    ASSERT_EQ(*status, 0) << readFile(plain.path() / "game.log");

    RunFolder layered;
    writeFile(layered.path() / "run.script", script);
    writeFile(layered.path() / "dumps.txt", dumpTimes);
    Child& second = startGame(layered, {"--replay", "run.script", "--dumps", "dumps.txt"});
    x_->key("F1");
    const std::string window = x_->run("xdotool search --name '^ZORBLEMUNK' | head -n 1");
    const auto title = [&] { return x_->run("xdotool getwindowname " + window); };
    EXPECT_TRUE(waitFor([&] { return title() == "ZORBLEMUNK (paused)"; }, kPatience)) << title();
    x_->key("Escape");
    status = second.wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the replay with the layer hung";
    ASSERT_EQ(*status, 0) << readFile(layered.path() / "game.log");
    for (const std::string& name : dumps) {
        ASSERT_TRUE(fs::exists(layered.path() / name)) << name;
        EXPECT_TRUE(readFile(plain.path() / name) == readFile(layered.path() / name)) << name << " differs";
    }
}

}  // namespace
}  // namespace zm::e2e
