/*
 * Runs a HeadlessPlatform on short inline scripts and checks what the program under it would see:
 * the virtual clock, key reads, the speaker log and the dump files. A test builds its platform
 * with make and then moves it on through delay, readKey or keyPressed, which is when due script
 * events take effect, even those at time 0. Screen contents and the state provider can therefore
 * be set after construction and still be seen by the dumps. A run that ends early does so by
 * throwing ProgramExit, which exitStatusOf turns into a number to compare.
 */
#include "platform/headless/headless_platform.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace zm {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as written, so dumps and logs compare byte for byte. A file that
// cannot be opened reads as an empty string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class HeadlessPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("zm-headless-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that never reached TearDown left behind; a folder that does not exist
        // is no error here.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Dump files of the script are named relative to the test's own folder.
    std::unique_ptr<HeadlessPlatform> make(const std::string& script, HeadlessHooks hooks = {},
                                           const std::string& speakerLog = {}) {
        std::string text = script;
        for (const char* action : {" shot ", " text ", " state "}) {
            // The name follows the action's closing space, so the folder goes in right there: "0
            // text t.txt" becomes "0 text <folder>/t.txt". Keys, clock and other lines stay as
            // they are.
            for (size_t at = text.find(action); at != std::string::npos; at = text.find(action, at + 1)) {
                text.insert(at + std::string(action).size(), dir_.string() + "/");
            }
        }
        // The script comes from memory; "run.txt" is only the name that messages put before a line
        // number.
        return std::make_unique<HeadlessPlatform>(parseScript(text, "run.txt"), std::move(hooks), speakerLog);
    }

    fs::path dir_;
};

// Gives -1 when the body returns normally, so a missing exit cannot pass for a status. Other
// exceptions go through to gtest.
int exitStatusOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramExit& e) {
        return e.status;
    }
    return -1;
}

TEST_F(HeadlessPlatformTest, TimeOfDayIsNoonPlusTheVirtualClock) {
    auto p = make("");
    TimeOfDay t = p->timeOfDay();
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.hundredths, 0);
    p->delay(0);
    p->delay(-5);
    EXPECT_EQ(p->now(), 0);
    p->delay(3'723'459);  // 1 h 2 min 3.459 s
    t = p->timeOfDay();
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 2);
    EXPECT_EQ(t.second, 3);
    // The 459 ms left over are cut to 45 hundredths, not rounded to 46.
    EXPECT_EQ(t.hundredths, 45);
    p->delay(11 * 3'600'000);  // past midnight
    EXPECT_EQ(p->timeOfDay().hour, 0);
}

TEST_F(HeadlessPlatformTest, EventsInsideADelayHappenAtTheirOwnTimes) {
    std::vector<int64_t> dumpedAt;
    auto p = make("150 state a.json\n180 state b.json\n200 state c.json\n201 state d.json");
    // Runs once for each state event, so reading the clock in here shows whether it stood at the
    // event's own time or already at the end of the delay.
    p->setStateProvider([&] {
        dumpedAt.push_back(p->now());
        return std::string("{}");
    });
    p->delay(100);
    EXPECT_TRUE(dumpedAt.empty());
    p->delay(100);  // reaches 200: that event is due, 201 is not
    EXPECT_EQ(dumpedAt, (std::vector<int64_t>{150, 180, 200}));
    EXPECT_EQ(p->now(), 200);
    // nextEvent only looks: both calls find the same pending event.
    ASSERT_NE(p->nextEvent(), nullptr);
    EXPECT_EQ(p->nextEvent()->ms, 201);
}

TEST_F(HeadlessPlatformTest, ABlockingReadJumpsTheClockToTheNextKeys) {
    auto p = make("0 keys a\n5000 text t.txt\n9000 keys b");
    EXPECT_EQ(p->readKey(), 'a');
    EXPECT_EQ(p->now(), 0);
    EXPECT_EQ(p->readKey(), 'b');  // through the text dump at 5000
    EXPECT_EQ(p->now(), 9000);
    EXPECT_TRUE(fs::exists(dir_ / "t.txt"));
}

TEST_F(HeadlessPlatformTest, IdlePollingJumpsButPlayingDoesNot) {
    auto idle = make("7000 keys x");
    // Without delays only the polls themselves can bring the key, so the bound turns a jump that
    // never comes into a failure instead of a hang.
    int polls = 0;
    while (!idle->keyPressed()) ASSERT_LT(++polls, 10000);
    EXPECT_EQ(idle->now(), 7000);

    // A program that delays between its polls is playing: the clock goes only as fast as the delays.
    auto playing = make("1005 keys x");
    while (!playing->keyPressed()) playing->delay(10);
    // The polls fall on multiples of 10, so the key due at 1005 arrives inside the delay from 1000
    // to 1010 and is seen at its end.
    EXPECT_EQ(playing->now(), 1010);
}

TEST_F(HeadlessPlatformTest, UsedUpScriptEndsAKeyWaitWithStatus3) {
    auto p = make("10 keys a");
    EXPECT_EQ(p->readKey(), 'a');
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(exitStatusOf([&] { p->readKey(); }), kScriptUsedUpStatus);
    // Fetching the text also ends the capture. gtest allows one stderr capture at a time, and the
    // polling half below starts another.
    EXPECT_NE(
        ::testing::internal::GetCapturedStderr().find("run.txt: the script is used up while the game waits for a key"),
        std::string::npos);

    auto polling = make("");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(exitStatusOf([&] {
                  for (;;) polling->keyPressed();
              }),
              kScriptUsedUpStatus);
    ::testing::internal::GetCapturedStderr();
}

TEST_F(HeadlessPlatformTest, KeysGoThroughTheFifteenKeyBuffer) {
    auto p = make("0 keys abcdefghijklmnopqrst\n0 keys <left>");
    std::string got;
    ::testing::internal::CaptureStderr();
    // The loop has no end of its own: once the kept keys are read, the used-up script throws. Both
    // lines are due at 0, so p to t and the arrow meet a full buffer and are lost.
    exitStatusOf([&] {
        for (;;) got += static_cast<char>(p->readKey());
    });
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, "abcdefghijklmno");
}

TEST_F(HeadlessPlatformTest, ExtendedKeysReadAsZeroThenTheirCode) {
    auto p = make("0 keys <left>x<del>");
    EXPECT_EQ(p->readKey(), 0);
    EXPECT_EQ(p->readKey(), 75);
    EXPECT_EQ(p->readKey(), 'x');
    EXPECT_EQ(p->readKey(), 0);
    EXPECT_EQ(p->readKey(), 83);
}

TEST_F(HeadlessPlatformTest, SpeakerLogKeepsEveryRequestInOrder) {
    const fs::path log = dir_ / "speaker.log";
    {
        // The inner scope destroys the platform, and with it the log's writer, before the file is
        // read.
        auto p = make("", {}, log.string());
        p->sound(1);  // ignored by the speaker, but asked for
        p->noSound();
        p->delay(54);
        p->sound(440);
        p->sound(18);
        p->delay(1);
        p->noSound();
    }
    EXPECT_EQ(slurp(log), "0 tone 1\n0 off\n54 tone 440\n54 tone 18\n55 off\n");
}

TEST_F(HeadlessPlatformTest, SpeakerLogThatCannotBeCreatedIsAScriptError) {
    EXPECT_THROW(make("", {}, (dir_ / "no-such-folder" / "speaker.log").string()), ScriptError);
}

TEST_F(HeadlessPlatformTest, TextDumpIsTwentyFiveRowsOfUtf8) {
    auto p = make("0 text t.txt\n0 keys a");
    // Columns and rows count from 1, so row 23 is rows[22] below. The box character and " Press"
    // fill 7 cells, which leaves 73 blanks.
    p->text().gotoXY(1, 23);
    p->text().write("\xBA Press");
    p->text().gotoXY(80, 24);
    p->text().write(static_cast<uint8_t>(0x82));
    p->readKey();

    std::istringstream lines(slurp(dir_ / "t.txt"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], std::string(80, ' '));
    EXPECT_EQ(rows[22], "║ Press" + std::string(73, ' '));
    EXPECT_EQ(rows[23], std::string(79, ' ') + "é");
}

TEST_F(HeadlessPlatformTest, TextDumpInGraphicsModeIsBlank) {
    auto p = make("0 text t.txt\n0 keys a");
    // Written before the mode changes, so any trace of it in the dump would mean that old text
    // shows through.
    p->text().write("stale");
    p->setDisplayMode(kColourGraphicsMode);
    p->readKey();
    std::string blank;
    for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + "\n";
    EXPECT_EQ(slurp(dir_ / "t.txt"), blank);
}

TEST_F(HeadlessPlatformTest, ShotRendersTheDisplayAsShown) {
    HeadlessHooks hooks;
    std::string savedTo;
    std::vector<uint8_t> firstPixel;
    hooks.writePng = [&](const RgbImage& image, const std::string& path, std::string&) {
        savedTo = path;
        EXPECT_EQ(image.width, 640);
        EXPECT_EQ(image.height, 350);
        EXPECT_EQ(image.rgb.size(), 640u * 350u * 3u);
        firstPixel.assign(image.rgb.begin(), image.rgb.begin() + 3);
        return true;
    };
    auto p = make("0 shot s.png\n0 keys a", hooks);
    p->setDisplayMode(kColourGraphicsMode);
    // The shot at 0 waits for readKey, so this pixel is in it. Colour 14 must come out as the
    // bytes FF FF 55.
    p->framebuffer().pixels[0] = 14;  // yellow
    p->readKey();
    EXPECT_EQ(fs::path(savedTo), dir_ / "s.png");  // whichever separator joins them
    EXPECT_EQ(firstPixel, (std::vector<uint8_t>{0xFF, 0xFF, 0x55}));
}

TEST_F(HeadlessPlatformTest, DumpsThatFailEndTheRunWithStatus2NamingTheLine) {
    HeadlessHooks hooks;
    hooks.writePng = [](const RgbImage&, const std::string&, std::string& error) {
        error = "disk full";
        return false;
    };
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"0 keys a\n\n5 shot s.png", "run.txt:3: cannot write"},
        {"5 text missing-folder/t.txt", "run.txt:1: cannot write"},
        {"5 state s.json", "run.txt:1: this run has no game state to dump"},
    };
    for (const Case& c : cases) {
        auto p = make(c.script, hooks);
        ::testing::internal::CaptureStderr();
        // Every failing event is due at 5, so a delay of 10 runs into it.
        EXPECT_EQ(exitStatusOf([&] { p->delay(10); }), kBadScriptStatus) << c.script;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace zm
