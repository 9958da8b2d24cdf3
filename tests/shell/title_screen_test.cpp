/*
 * Runs showTitleScreen on a fake platform and compares all 25 rows with a page assembled
 * separately here. Keys are queued beforehand or typed by hooks that fire while the page waits or
 * while the calibration sounds its tones. That lets the tests look at the screen and the game
 * state in the middle of the call, and check that calibration comes before any key is handled.
 */
#include "shell/title_screen.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "game/game.h"
#include "support/fake_platform.h"
#include "support/text_dump.h"

namespace zm {
namespace {

using testing::FakePlatform;
using testing::textRow;

// The page built from its frame and the list of texts with their places, not from the art.
std::vector<std::string> expectedPage(const char* soundWord = "Off") {
    const char dbl = char(205), vert = char(186), single = char(196), cross = char(197);
    // Row 0 is a spare, so that rows can be indexed with the screen's own numbers from 1. Row 25
    // stays blank below the frame.
    std::vector<std::string> rows(26, std::string(80, ' '));  // [1..25]
    rows[1] = char(201) + std::string(78, dbl) + char(187);
    rows[24] = char(200) + std::string(78, dbl) + char(188);
    for (int r = 2; r <= 23; ++r) rows[r][0] = rows[r][79] = vert;
    // Overwrites cells without changing the row's length, as long as the text fits. Columns count
    // from 1, hence column - 1.
    auto put = [&](int row, int column, const std::string& text) { rows[row].replace(column - 1, text.size(), text); };
    put(2, 36, "ZORBLEMUNK");
    put(3, 36, "----------");
    put(15, 63, "q - Quit");
    put(16, 63, std::string("y - Sound ") + soundWord);
    put(17, 63, "- - Slow Down");
    put(18, 63, "+ - Speed Up");
    put(18, 3, "ZORBLEMUNK saves the top ten");
    put(19, 5, "Scores in a file called");
    put(20, 5, "ZORBLEM.HIS in the root");
    put(21, 12, "directory.");
    put(20, 59, "e");
    put(21, 57, std::string("s") + single + cross + single + "f");
    put(22, 59, "c");
    put(20, 71, "8");
    put(21, 69, std::string("4") + single + cross + single + "6");
    put(22, 71, "2");
    put(23, 3, "Press C for Colour M for Mono...");
    return rows;
}

void expectPage(const TextScreen& text, const std::vector<std::string>& page) {
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(textRow(text, row), page[row]) << "row " << row;
}

// Runs a hook each time the title page waits for a key with none typed.
class WatchedPlatform : public FakePlatform {
public:
    std::function<void()> onWait;
    std::function<void(int)> onToneRequest;  // with the number of the request
    int toneRequests = 0;

    void typeMore(std::string_view keys) { typeKeys(keys); }
    // The count goes up before the hook runs, so the hook sees 1 for the first request and can
    // type keys at a chosen point of the calibration.
    void sound(int hz) override {
        ++toneRequests;
        if (onToneRequest) onToneRequest(toneRequests);
        FakePlatform::sound(hz);
    }

protected:
    // The hook comes first so that a key it types is already there when the base class looks for
    // input.
    void waitForInput() override {
        if (onWait) onWait();
        FakePlatform::waitForInput();
    }
};

TEST(TitleScreen, PageIsWrittenWithoutLineBreaksThenCalibratesBeforeReadingKeys) {
    WatchedPlatform platform;
    Game game(platform);
    // A value the calibration would not produce here, so that the 54 seen later must have been set
    // during this call.
    game.state.gameSpeed = 99;
    bool checked = false;
    platform.onWait = [&] {
        // Guards against a second wait, when the page checks would run again and another c would
        // be queued.
        if (checked) return;
        checked = true;
        expectPage(platform.text(), expectedPage());
        EXPECT_EQ(platform.text().cursorColumn(), 1);
        EXPECT_EQ(platform.text().cursorRow(), 25);
        EXPECT_EQ(game.state.gameSpeed, 54) << "the calibration comes before the first key";
        platform.typeMore("c");
    };
    showTitleScreen(game);
    EXPECT_TRUE(checked);
    EXPECT_EQ(game.state.lastKey, 'c');
    EXPECT_TRUE(game.state.soundOn);
    expectPage(platform.text(), expectedPage());
    // The cursor has moved from the start of row 25 to row 23 by the time the page returns, while
    // the text is unchanged.
    EXPECT_EQ(platform.text().cursorColumn(), 3);
    EXPECT_EQ(platform.text().cursorRow(), 23);
}

TEST(TitleScreen, YSwitchesTheSoundAndRowSixteenNamesWhatItDoesNext) {
    struct Case {
        const char* keys;
        bool soundOn;
        const char* word;
    };
    // The word tells what the next y will do, so sound on shows "Off". After "yym" two switches
    // cancel out and "Off" is back. The blank in "On " is needed to wipe the last letter of "Off".
    const Case cases[] = {
        {"ym", false, "On "}, {"Ym", false, "On "}, {"yym", true, "Off"}, {"yYym", false, "On "}, {"m", true, "Off"},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        Game game(platform);
        platform.typeKeys(c.keys);
        showTitleScreen(game);
        EXPECT_EQ(game.state.soundOn, c.soundOn) << c.keys;
        EXPECT_EQ(game.state.lastKey, 'm') << c.keys;
        expectPage(platform.text(), expectedPage(c.word));
    }
}

TEST(TitleScreen, AfterASwitchTheCursorWaitsAtTheStartOfTheLastRow) {
    WatchedPlatform platform;
    Game game(platform);
    platform.typeKeys("y");
    // The y is already used up when this first wait comes, so the cursor is seen after row 16 was
    // rewritten, not just after the page was first drawn.
    platform.onWait = [&] {
        EXPECT_EQ(platform.text().cursorColumn(), 1);
        EXPECT_EQ(platform.text().cursorRow(), 25);
        platform.typeMore("c");
    };
    showTitleScreen(game);
    EXPECT_FALSE(game.state.soundOn);
}

TEST(TitleScreen, OnlyLowerCaseCOrMEndsThePage) {
    FakePlatform platform;
    Game game(platform);
    // Even q, which the page lists as Quit, does nothing here, and neither do the speed keys. When
    // the queue is empty the fake platform ends the program, and the exception shows that no key
    // had ended the page.
    platform.typeKeys("CMq+-x ");
    platform.typeExtended(75);
    EXPECT_THROW(showTitleScreen(game), ProgramExit) << "the page must still be waiting for a key";
    EXPECT_TRUE(game.state.soundOn);
    expectPage(platform.text(), expectedPage());
}

TEST(TitleScreen, KeysTypedBeforeAndDuringTheCalibrationAreHandledAfterItInOrder) {
    WatchedPlatform platform;
    Game game(platform);
    platform.typeKeys("y");
    // The calibration makes 100000 tone requests, so 50000 and 60000 fall inside it. At the last
    // one even the y typed before the call must still be unhandled, with the sound on and row 16
    // unchanged.
    platform.onToneRequest = [&](int n) {
        if (n == 50000) platform.typeMore("Cym");
        if (n == 60000) platform.typeMore("c");
        if (n == 100000) {
            EXPECT_TRUE(game.state.soundOn) << "no key is handled while the calibration runs";
            EXPECT_EQ(textRow(platform.text(), 16), expectedPage()[16]);
        }
    };
    showTitleScreen(game);
    // y, C (ignored), y, then m ends the page; the c behind it is left for later.
    EXPECT_TRUE(game.state.soundOn);
    EXPECT_EQ(game.state.lastKey, 'm');
    // The page must take one key at a time and stop at m; emptying the whole queue would lose the
    // c meant for whatever reads keys next.
    EXPECT_TRUE(platform.keyPressed());
    EXPECT_EQ(platform.readKey(), 'c');
}

}  // namespace
}  // namespace zm
