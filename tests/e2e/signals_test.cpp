// Ending the program from outside: SIGTERM and the window's close button, during play, during
// player 1's name entry and during player 2's (after player 1's save). Each must quit cleanly
// with status 0 and leave the high-score file whole: the table as it was before the save that
// did not happen, byte for byte, and nothing beside it.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e/png_reader.h"
#include "e2e/run_binary.h"
#include "e2e/x_session.h"  // last, for Xlib's macros
#include "platform/display/font_8x14.h"
#include "platform/display/frame_renderer.h"
#include "scores/high_score_entry.h"

namespace zm {
namespace {

using zm::testing::readPng;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::Child;
using e2e::haveTool;
using e2e::kPatience;
using e2e::readFile;
using e2e::XClient;
using e2e::XSession;

constexpr const char* kScoreFile = "Zorblem.His";

std::string bytesOf(const std::vector<std::pair<std::string, int32_t>>& table) {
    std::string bytes;
    for (const auto& [name, score] : table) {
        HighScoreRecord r = encodeRecord(HighScoreEntry::fromTypedName(name, score));
        bytes.append(r.begin(), r.end());
    }
    return bytes;
}

enum class Moment { play, firstNameEntry, secondNameEntry };
enum class Ending { sigterm, closeButton };

void PrintTo(Moment m, std::ostream* out) {
    *out << (m == Moment::play ? "play" : m == Moment::firstNameEntry ? "first name entry" : "second name entry");
}
void PrintTo(Ending e, std::ostream* out) { *out << (e == Ending::sigterm ? "SIGTERM" : "close button"); }

// Both players stand still and score nothing, so both join a table of three below its entries.
const std::string kBefore = bytesOf({{"Ada", 50}, {"Cy", 30}, {"Di", 10}});
const std::string kAfterFirstSave = bytesOf({{"Ada", 50}, {"Cy", 30}, {"Di", 10}, {"Ann", 0}});

class EndingFromOutside : public ::testing::TestWithParam<std::tuple<Moment, Ending>> {
protected:
    void SetUp() override {
        if (!haveTool("Xvfb") || !haveTool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        dir_ = fs::temp_directory_path() / ("zm-signals-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "run");
        std::ofstream(dir_ / "run" / kScoreFile, std::ios::binary) << kBefore;
        x_.emplace(dir_ / "xvfb.log");
        ASSERT_TRUE(x_->ok()) << "Xvfb did not start";
    }
    void TearDown() override {
        game_.reset();
        x_.reset();
        if (!HasFailure()) fs::remove_all(dir_);
    }

    void type(const std::string& keys) { x_->type(keys, 30); }

    void startGame() {
        // The table kept beside the game, as an old one would be.
        game_.emplace(std::vector<std::string>{ZM_BINARY, "--scores", kScoreFile},
                      std::vector<std::string>{"DISPLAY=" + x_->display(), "SDL_AUDIODRIVER=dummy",
                                               "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                                               "XDG_DATA_HOME=" + (dir_ / "data").string(),
                                               "ZORBLEMUNK_TRACE_KEYS=" + (dir_ / "keys.log").string(),
                                               "ZORBLEMUNK_TRACE_TICKS=" + (dir_ / "ticks.log").string()},
                      dir_ / "run", dir_ / "game.log");
        window_ = x_->focusGameWindow();
        ASSERT_NE(window_, 0u) << "no window appeared; the program said: " << readFile(dir_ / "game.log");
    }

    // The text on a row of the screen, read from a raw Shift+F12 screenshot in the font's glyphs.
    std::string screenRow(int row) {
        size_t before = shots();
        x_->key("shift+F12");
        e2e::waitFor([&] { return shots() != before; }, kPatience);
        std::string log = readFile(dir_ / "game.log");
        size_t at = log.rfind("screenshot saved as ");
        if (shots() == before || at == std::string::npos) return {};
        std::string name = log.substr(at + 20, log.find('\n', at) - at - 20);
        RgbImage image;
        std::string error;
        bool read = readPng(name, image, error);
        fs::remove(name);
        if (!read || image.width != 640) return {};
        std::string text;
        for (int column = 1; column <= 80; ++column) {
            uint8_t glyph[14] = {};
            for (int line = 0; line < 14; ++line) {
                for (int x = 0; x < 8; ++x) {
                    size_t p =
                        (static_cast<size_t>((row - 1) * 14 + line) * 640 + static_cast<size_t>((column - 1) * 8 + x)) *
                        3;
                    if (image.rgb[p] | image.rgb[p + 1] | image.rgb[p + 2])
                        glyph[line] |= static_cast<uint8_t>(0x80 >> x);
                }
            }
            char shown = '?';
            for (int ch = 32; ch < 127; ++ch) {
                if (std::equal(glyph, glyph + 14, kConsoleFont8x14[ch])) shown = static_cast<char>(ch);
            }
            text += shown;
        }
        return text;
    }
    size_t shots() {
        std::string log = readFile(dir_ / "game.log");
        size_t n = 0;
        for (size_t at = log.find("screenshot saved as "); at != std::string::npos;
             at = log.find("screenshot saved as ", at + 1))
            ++n;
        return n;
    }
    bool waitForRow(int row, const std::string& text, std::chrono::seconds timeout) {
        return e2e::waitFor([&] { return screenRow(row).find(text) != std::string::npos; }, timeout, 200ms);
    }

    fs::path dir_;
    std::optional<XSession> x_;
    std::optional<Child> game_;
    unsigned long window_ = 0;
};

TEST_P(EndingFromOutside, QuitsWithStatusZeroAndKeepsTheTableWhole) {
    const auto [moment, ending] = GetParam();
    startGame();
    // Sound off, colour play, a game; then the speed down to 0 so that the ghosts are quick
    // about the two players, who never move.
    for (const char* k : {"y", "c", "space"})
        ASSERT_TRUE(x_->pressOnceTaken(k, dir_ / "keys.log")) << k << " did not reach the game";
    ASSERT_TRUE(x_->speedUpToFull("plus", dir_ / "keys.log", dir_ / "ticks.log")) << "play never reached full speed";
    std::string expected = kBefore;
    if (moment != Moment::play) {
        ASSERT_TRUE(waitForRow(21, "Please enter your name.", kPatience)) << "no name entry";
        ASSERT_NE(screenRow(20).find("Congratulations Player 1"), std::string::npos);
    }
    if (moment == Moment::secondNameEntry) {
        type("Ann");
        x_->key("Return");
        ASSERT_TRUE(waitForRow(20, "Congratulations Player 2", kPatience)) << "no second name entry";
        type("Bo");
        expected = kAfterFirstSave;
    }
    if (ending == Ending::sigterm) {
        ASSERT_EQ(kill(game_->pid(), SIGTERM), 0);
    } else {
        ASSERT_TRUE(XClient().requestClose(x_->display(), window_));
    }
    std::optional<int> status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0) << readFile(dir_ / "game.log");
    EXPECT_EQ(readFile(dir_ / "run" / kScoreFile), expected);
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(dir_ / "run")) {
        std::string name = e.path().filename().string();
        if (name != kScoreFile && !(name.starts_with("zorblemunk-") && name.ends_with(".png"))) beside.push_back(name);
    }
    EXPECT_EQ(beside, std::vector<std::string>());
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Moment, Ending>>& info) {
    static const char* const kMoments[] = {"DuringPlay", "DuringFirstNameEntry", "DuringSecondNameEntry"};
    static const char* const kEndings[] = {"Sigterm", "CloseButton"};
    return std::string(kEndings[static_cast<int>(std::get<1>(info.param))]) +
           kMoments[static_cast<int>(std::get<0>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Window, EndingFromOutside,
                         // A name entry takes a whole game in real time: each ending once there.
                         ::testing::Values(std::tuple{Moment::play, Ending::sigterm},
                                           std::tuple{Moment::play, Ending::closeButton},
                                           std::tuple{Moment::firstNameEntry, Ending::closeButton},
                                           std::tuple{Moment::secondNameEntry, Ending::sigterm}),
                         caseName);

// The table in the file is whole: whole records, at most ten, best first.
bool wholeTable(const std::string& bytes) {
    if (bytes.size() % kRecordSize != 0 || bytes.size() > static_cast<size_t>(kRecordSize * kTableSize)) return false;
    for (size_t at = kRecordSize; at < bytes.size(); at += kRecordSize) {
        HighScoreRecord a{}, b{};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at - kRecordSize), kRecordSize, a.begin());
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, b.begin());
        if (decodeRecord(b).score > decodeRecord(a).score) return false;
    }
    return true;
}

// The headless run: SIGTERM while it plays game after game (each event starts a game at the
// prompt, or types a name and ends it; in play those keys do nothing). It must quit like the
// window does, with a whole table in the file.
TEST(HeadlessSigterm, QuitsWithStatusZeroAndKeepsTheTableWhole) {
    fs::path dir = fs::temp_directory_path() / ("zm-signals-headless-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / kScoreFile, std::ios::binary) << kBefore;
    {
        std::ofstream script(dir / "long.script");
        script << "0 keys c\n";
        for (int64_t t = 1; t < int64_t{4} * 24 * 3600 * 1000; t += 2000) script << t << " keys A<enter><space>\n";
    }
    std::optional<int> status;
    {
        Child game({ZM_BINARY, "--headless", "--script", (dir / "long.script").string()}, {}, dir, dir / "game.log");
        // The run goes at the machine's speed (four days of games take a second or two): the
        // signal comes once it has saved a name, while it is held still, so that however fast
        // the machine it finds the run in the middle of its games.
        const bool saved = e2e::waitFor([&] { return readFile(dir / kScoreFile) != kBefore; }, kPatience, 1ms);
        ASSERT_EQ(kill(game.pid(), SIGSTOP), 0);
        ASSERT_TRUE(saved) << "no game reached the table: " << readFile(dir / "game.log");
        ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
        ASSERT_EQ(kill(game.pid(), SIGCONT), 0);
        status = game.wait(kPatience);
    }
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(wholeTable(readFile(dir / kScoreFile)));
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name != kScoreFile && name != "long.script" && name != "game.log") beside.push_back(name);
    }
    EXPECT_EQ(beside, std::vector<std::string>());
    EXPECT_EQ(*status, 0) << readFile(dir / "game.log");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zm
