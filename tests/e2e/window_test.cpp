// The real program in its real window, in a virtual X server: keys typed with xdotool, the
// picture checked in F12 screenshots and in the window itself.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e/png_reader.h"
#include "e2e/run_binary.h"
#include "e2e/x_session.h"  // last, for Xlib's macros
#include "platform/display/font_8x14.h"
#include "platform/display/frame_renderer.h"
#include "platform/display/soft_scaler.h"

namespace zm {
namespace {

using zm::testing::readPng;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::Child;
using e2e::haveTool;
using e2e::kPatience;
using e2e::XClient;
using e2e::XSession;

uint32_t packed(const RgbImage& image, int x, int y) {
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
    return static_cast<uint32_t>(image.rgb[at]) << 16 | static_cast<uint32_t>(image.rgb[at + 1]) << 8 |
           image.rgb[at + 2];
}

uint32_t packed(const Rgb& c) { return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b; }

// The character a text cell of a screenshot shows, if it is one of the font's glyphs (inverse: dark
// on a lit ground).
std::optional<uint8_t> characterAt(const RgbImage& image, int column, int row, bool inverse = false) {
    uint8_t rows[14];
    for (int line = 0; line < 14; ++line) {
        rows[line] = 0;
        for (int x = 0; x < 8; ++x) {
            if ((packed(image, (column - 1) * 8 + x, (row - 1) * 14 + line) != 0) != inverse)
                rows[line] |= static_cast<uint8_t>(0x80 >> x);
        }
    }
    for (int ch = 32; ch < 128; ++ch) {
        if (std::equal(rows, rows + 14, kConsoleFont8x14[ch])) return static_cast<uint8_t>(ch);
    }
    return std::nullopt;
}

std::string textAt(const RgbImage& image, int column, int row, int length, bool inverse = false) {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(characterAt(image, column + i, row, inverse).value_or('?'));
    return s;
}

class WindowTest : public ::testing::Test {
protected:
    explicit WindowTest(std::string screen = "1920x1200x24") : screen_(std::move(screen)) {}

    void SetUp() override {
        if (!haveTool("Xvfb") || !haveTool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        dir_ = fs::temp_directory_path() / ("zm-window-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        x_.emplace(dir_ / "xvfb.log", screen_);
        ASSERT_TRUE(x_->ok()) << "Xvfb did not start";
    }

    void TearDown() override {
        game_.reset();
        x_.reset();
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
    }

    void startGame(std::vector<std::string> options = {}, std::vector<std::string> environment = {},
                   const std::string& titlePattern = "^ZORBLEMUNK$") {
        // The logs of a run before are not this run's.
        fs::remove(dir_ / "keys.log");
        fs::remove(dir_ / "ticks.log");
        options.insert(options.begin(), ZM_BINARY);
        for (std::string e :
             {"DISPLAY=" + x_->display(), std::string("SDL_AUDIODRIVER=dummy"),
              "XDG_DATA_HOME=" + (dir_ / "data").string(), "ZORBLEMUNK_TRACE_KEYS=" + (dir_ / "keys.log").string(),
              "ZORBLEMUNK_TRACE_TICKS=" + (dir_ / "ticks.log").string()}) {
            // What the test names itself stays.
            const std::string name = e.substr(0, e.find('=') + 1);
            const bool named = std::any_of(environment.begin(), environment.end(),
                                           [&name](const std::string& given) { return given.rfind(name, 0) == 0; });
            if (!named) environment.push_back(e);
        }
        game_.emplace(options, environment, dir_, dir_ / "game.log");
        window_ = x_->focusGameWindow(titlePattern);
        ASSERT_NE(window_, 0u) << "no window appeared; the program said: " << log();
    }

    void type(const std::string& keys) { x_->type(keys, 30); }
    void key(const std::string& name) { x_->key(name); }
    // Presses keys by their raw X key codes, one after another.
    void keyCodes(const std::vector<std::string>& codes, std::chrono::milliseconds gap = 40ms) {
        for (const std::string& code : codes) {
            key(code);
            std::this_thread::sleep_for(gap);
        }
    }

    // The keys the game had, in order, from the key log: a character as its number, a key
    // without one as 0+code.
    std::vector<std::string> keysSeen() const {
        std::ifstream in(dir_ / "keys.log");
        std::vector<std::string> keys;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            keys.push_back(line.substr(line.rfind(' ') + 1));
        }
        return keys;
    }

    // When each key last entered the keyboard buffer, by the key log: nanoseconds on the
    // monotonic clock, by the key as keysSeen names it.
    std::map<std::string, int64_t> keysTakenNs() const {
        std::ifstream in(dir_ / "keys.log");
        std::map<std::string, int64_t> taken;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string eventMs, key;
            int64_t takenNs = 0, seenNs = 0;
            if (fields >> eventMs >> takenNs >> seenNs >> key) taken[key] = takenNs;
        }
        return taken;
    }

    std::string log() const { return e2e::readFile(dir_ / "game.log"); }
    std::string ticksLog() const { return e2e::readFile(dir_ / "ticks.log"); }

    // Waits until the program has written this text into one of its logs.
    static bool waitForText(const std::function<std::string()>& read, const std::string& text) {
        return e2e::waitFor([&] { return read().find(text) != std::string::npos; }, kPatience);
    }

    // Waits until the level's opening pause of three seconds (the sound off) has run out in the
    // game's timing log, so that the keys typed next are read in play.
    bool waitForPlay() const {
        return waitForText([this] { return ticksLog(); }, "delay 3000 ");
    }

    // Presses each key once the game has the one before (its key log shows it), so that no key
    // is typed ahead of what the game is ready for, however slow the machine.
    void pressEachTaken(const std::vector<std::string>& keys) {
        for (const std::string& k : keys)
            ASSERT_TRUE(x_->pressOnceTaken(k, dir_ / "keys.log")) << k << " did not reach the game";
    }

    // Presses F12 (or Shift+F12 for the raw frame) and reads back the screenshot the program saves.
    RgbImage screenshot(const std::string& keyName = "shift+F12") {
        size_t before = countOf(log(), "screenshot saved as ");
        key(keyName);
        e2e::waitFor([&] { return countOf(log(), "screenshot saved as ") != before; }, kPatience);
        std::string text = log();
        size_t at = text.rfind("screenshot saved as ");
        RgbImage image;
        if (countOf(text, "screenshot saved as ") == before || at == std::string::npos) {
            ADD_FAILURE() << "no screenshot; the program said: " << text;
            return image;
        }
        std::string name = text.substr(at + 20, text.find('\n', at) - at - 20);
        // In the screenshots folder of the user's data places.
        EXPECT_EQ(fs::path(name).parent_path(), dir_ / "data" / "zorblemunk" / "screenshots");
        std::string file = fs::path(name).filename().string();
        EXPECT_TRUE(file.starts_with("zorblemunk-") && file.ends_with(".png")) << name;
        std::string error;
        EXPECT_TRUE(readPng(name, image, error)) << error;
        return image;
    }

    // The window's pixels, 0xRRGGBB.
    std::vector<uint32_t> windowPixels(int& width, int& height) {
        XClient capture;
        std::vector<uint32_t> shown;
        if (!capture.available()) {
            ADD_FAILURE() << "no Xlib to read the window with";
        } else if (!capture.capture(x_->display(), window_, width, height, shown)) {
            ADD_FAILURE() << "the window could not be read";
        }
        return shown;
    }

    // How many pixels of the window at (x, y) differ from the frame sharp-scaled to width x height;
    // the text cursor's row blinks on its own and is left out.
    static int differences(const std::vector<uint32_t>& shown, int windowWidth, const RgbImage& frame, int x, int y,
                           int width, int height) {
        RgbImage seen = scaledImage(frame, width, height, Scaler::sharp);
        const int cursorRows = height * 24 / 25 - 2;
        int wrong = 0;
        for (int sy = 0; sy < cursorRows; ++sy) {
            for (int sx = 0; sx < width; ++sx) {
                wrong += shown[static_cast<size_t>(y + sy) * static_cast<size_t>(windowWidth) +
                               static_cast<size_t>(x + sx)] != packed(seen, sx, sy);
            }
        }
        return wrong;
    }

    static size_t countOf(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    std::string screen_;
    fs::path dir_;
    std::optional<XSession> x_;
    std::optional<Child> game_;
    unsigned long window_ = 0;
};

TEST_F(WindowTest, TitleThenPlayThenQuitShowsTheScreensAndEndsWithStatusZero) {
    startGame();

    // The title page, after the calibration: the screenshot shows the page's text in the font.
    RgbImage title = screenshot();
    ASSERT_EQ(title.width, 640);
    ASSERT_EQ(title.height, 350);
    EXPECT_EQ(textAt(title, 36, 2, 10), "ZORBLEMUNK");
    EXPECT_EQ(textAt(title, 3, 23, 32), "Press C for Colour M for Mono...");
    for (size_t i = 0; i < title.rgb.size(); i += 3) {
        uint32_t c = packed(title, static_cast<int>(i / 3 % 640), static_cast<int>(i / 3 / 640));
        ASSERT_TRUE(c == 0 || c == 0xAAAAAA) << "text mode shows only light grey on black";
    }

    // The window opens as large as fits the 1920 x 1200 screen comfortably, 4:3, and shows the
    // same picture sharp-scaled; F12 saves it as seen, 1280 x 960.
    {
        int w = 0, h = 0;
        std::vector<uint32_t> shown = windowPixels(w, h);
        ASSERT_EQ(w, 1440);
        ASSERT_EQ(h, 1080);
        EXPECT_EQ(differences(shown, w, title, 0, 0, w, h), 0) << "window pixels differing from the screenshot";
    }
    RgbImage asSeen = screenshot("F12");
    ASSERT_EQ(asSeen.width, 1280);
    ASSERT_EQ(asSeen.height, 960);
    RgbImage expected = scaledImage(title, 1280, 960, Scaler::sharp);
    EXPECT_TRUE(std::equal(asSeen.rgb.begin(), asSeen.rgb.begin() + 1280 * 900 * 3, expected.rgb.begin()))
        << "the F12 screenshot is the frame as the window shows it";

    // Sound off (a 3-second pause instead of the start tune), colour play and a game: the
    // screenshot is the maze in the game's colours.
    type("y");
    type("c");
    type(" ");
    // The maze is up once the picture shows more than the text screen's grey.
    const auto graphics = [](const RgbImage& image) {
        for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
            if (image.rgb[i] != image.rgb[i + 1] || image.rgb[i + 1] != image.rgb[i + 2]) return true;
        }
        return false;
    };
    RgbImage play;
    e2e::waitFor([&] { return graphics(play = screenshot()); }, kPatience);
    ASSERT_EQ(play.rgb.size(), 640u * 350u * 3u);
    std::set<uint32_t> palette, seen;
    for (const Rgb& c : kStandardPalette) palette.insert(packed(c));
    size_t lit = 0;
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint32_t c = packed(play, x, y);
            ASSERT_TRUE(palette.count(c)) << "a colour outside the palette at " << x << "," << y;
            seen.insert(c);
            lit += c != 0;
        }
    }
    EXPECT_TRUE(seen.count(0xFFFFFF)) << "white walls";
    EXPECT_TRUE(seen.count(0xFFFF55)) << "yellow dots and player 1";
    EXPECT_TRUE(seen.count(0x55FF55)) << "light green player 2";
    EXPECT_GE(seen.size(), 6u);
    EXPECT_GT(lit, 640u * 350u / 20);

    // "q" during play quits at once with status 0.
    type("q");
    std::optional<int> status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the program did not end after q";
    EXPECT_EQ(*status, 0) << log();
}

TEST_F(WindowTest, CommandKeysReachTheGameAsTheUsKeyboardTypedThemAndWindowKeysNever) {
    startGame();
    for (const char* k :
         {"x", "eacute", "KP_Up", "Left", "F2", "Delete", "Return", "BackSpace", "Escape", "ctrl+a", "F12"})
        key(k);
    // Full screen and back (without a window manager the virtual server keeps the size).
    key("alt+Return");
    key("F11");
    type("c");  // ends the title page; the keys before it were read and ignored there
    type("Q");  // and the start prompt quits on Q
    // On the title page keys are read by position: the e acute that xdotool puts on a spare
    // key is no key of the US keyboard, and the keypad's 8 is an 8 without Num Lock too.
    std::optional<int> status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the program did not end on Q";
    EXPECT_EQ(*status, 0) << log();
    const std::vector<std::string> expected = {"120", "56", "0+75", "0+60", "0+83", "13", "8", "27", "1", "99", "81"};
    EXPECT_EQ(keysSeen(), expected);
    EXPECT_EQ(countOf(log(), "screenshot saved as "), 1u);
}

// Raw X key codes (the evdev numbers + 8) of keys by their place on a US keyboard.
const std::vector<std::string> kTitleToPlay = {"29", "66", "54", "65"};  // y, Caps Lock, c, Space
const std::vector<std::string> kPlayKeys = {
    "17",       "11", "13", "15",  // 8 2 4 6 on the top row
    "26",       "39", "41", "54",  // e s f c, Caps Lock still on
    "shift+21", "20",              // + (Shift and the = key) and -
    "80",       "86",              // the keypad's 8 and +
    "24",                          // q quits
};
const std::vector<std::string> kPlayKeysSeen = {"121", "99",  "32", "56", "50", "52", "54", "101",
                                                "115", "102", "99", "43", "45", "56", "43", "113"};

TEST_F(WindowTest, EveryLayoutSteersByPositionWithCapsLockOn) {
    const std::pair<const char*, const char*> layouts[] = {{"fr", "a"}, {"de", "q"}, {"ru", "Cyrillic_shorti"}};
    for (const auto& [layout, onQ] : layouts) {
        ASSERT_TRUE(e2e::useLayout(*x_, layout, onQ)) << layout << ": the layout did not take";
        startGame();
        keyCodes(kTitleToPlay);
        ASSERT_TRUE(waitForPlay()) << layout << ": no play";
        keyCodes(kPlayKeys);
        std::optional<int> status = game_->wait(kPatience);
        ASSERT_TRUE(status.has_value()) << layout << ": q did not quit";
        EXPECT_EQ(*status, 0) << log();
        EXPECT_EQ(keysSeen(), kPlayKeysSeen) << layout;
        key("66");  // Caps Lock off again
    }
}

TEST_F(WindowTest, NamesAreTypedAsTheLayoutsCharacters) {
    ASSERT_TRUE(e2e::useLayout(*x_, "fr", "a"));
    startGame();
    pressEachTaken({"29", "54", "65"});  // sound off, colour, a game
    // The fastest game there is: no delay between ticks, nobody steering.
    ASSERT_TRUE(x_->speedUpToFull("shift+21", dir_ / "keys.log", dir_ / "ticks.log"))
        << "play never reached full speed";
    ASSERT_TRUE(e2e::waitFor([&] { return textAt(screenshot(), 35, 1, 7) == "Top-Ten"; }, kPatience, 500ms))
        << "no table after the game";
    // The US a, 2 and q keys are q, e acute and a on the French layout.
    pressEachTaken({"38", "11", "36", "24", "36"});
    pressEachTaken({"24"});  // the prompt's q, by position
    std::optional<int> status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "q did not quit at the prompt";
    EXPECT_EQ(*status, 0) << log();
    const std::string names = e2e::readFile(dir_ / "data" / "zorblemunk" / "Zorblem.His");
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names.substr(1, 10), "q\x82        ");
    EXPECT_EQ(names.substr(16, 10), "a         ");
}

// A common small screen: 1280 x 1024, where the old 1280 x 960 and 1280 x 1050 windows did not fit.
class SmallScreenWindowTest : public WindowTest {
protected:
    SmallScreenWindowTest() : WindowTest("1280x1024x24") {}
};

TEST_F(SmallScreenWindowTest, TheWindowFitsCarriesTheIconAndSavesA4To3Screenshot) {
    startGame();
    int w = 0, h = 0;
    std::vector<uint32_t> shown = windowPixels(w, h);
    EXPECT_EQ(w, 1152);
    EXPECT_EQ(h, 864);
    RgbImage raw = screenshot();
    ASSERT_EQ(raw.width, 640);
    // The window shows the frame once it has been presented.
    int wrong = -1;
    e2e::waitFor([&] { return (wrong = differences(windowPixels(w, h), w, raw, 0, 0, w, h)) == 0; }, kPatience);
    EXPECT_EQ(wrong, 0);

    RgbImage seen = screenshot("F12");
    EXPECT_EQ(seen.width * 3, seen.height * 4) << seen.width << " x " << seen.height;

    // The icon the window manager shows: 64 x 64, player 1's yellow on a transparent ground.
    std::string icon = x_->run("xprop -id " + std::to_string(window_) + " -f _NET_WM_ICON 32x _NET_WM_ICON");
    EXPECT_TRUE(icon.starts_with("_NET_WM_ICON(CARDINAL) = 0x40, 0x40, ")) << icon.substr(0, 80);
    EXPECT_GT(countOf(icon, "0xffffff55"), 1000u) << "opaque yellow pixels";
    EXPECT_GT(countOf(icon, " 0x0,"), 1000u) << "transparent pixels";
}

// The virtual X server has no direct rendering, so the CPU draws there; the GPU's way, forced
// (on the software GL), shows the same picture: its prescale and linear filtering are the same
// sums, rounded by the GL's own arithmetic.
TEST_F(SmallScreenWindowTest, TheRendererShowsWhatTheSurfaceDoes) {
    startGame();
    EXPECT_TRUE(waitForText([this] { return ticksLog(); }, "picture surface")) << ticksLog();
    game_.reset();
    startGame({}, {"ZORBLEMUNK_PRESENTER=renderer"});
    ASSERT_TRUE(waitForText([this] { return ticksLog(); }, "picture renderer")) << ticksLog();
    RgbImage raw = screenshot();
    int w = 0, h = 0;
    // The window shows the frame once the renderer has presented it.
    const auto channelsFarApart = [&] {
        std::vector<uint32_t> shown = windowPixels(w, h);
        if (w != 1152 || h != 864) return -1;
        RgbImage seen = scaledImage(raw, w, h, Scaler::sharp);
        int far = 0;
        for (int y = 0; y < h * 24 / 25 - 2; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t a = shown[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                uint32_t b = packed(seen, x, y);
                for (int shift : {0, 8, 16}) {
                    far += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 12;
                }
            }
        }
        return far;
    };
    int far = -1;
    e2e::waitFor([&] { return (far = channelsFarApart()) >= 0 && far < 1152 * 864 / 1000; }, kPatience);
    ASSERT_EQ(w, 1152);
    ASSERT_EQ(h, 864);
    EXPECT_LT(far, w * h / 1000) << "channels more than 12 apart";
}

// The period look is the window's alone: the screenshots, raw and as seen, stay exact.
TEST_F(SmallScreenWindowTest, CrtDarkensTheWindowsScanlinesButNotTheScreenshots) {
    startGame({"--crt"});
    RgbImage raw = screenshot();
    ASSERT_EQ(raw.width, 640);
    for (size_t i = 0; i < raw.rgb.size(); i += 3) {
        uint32_t c = packed(raw, static_cast<int>(i / 3 % 640), static_cast<int>(i / 3 / 640));
        ASSERT_TRUE(c == 0 || c == 0xAAAAAA) << "text mode shows only light grey on black";
    }
    RgbImage asSeen = screenshot("F12");
    RgbImage expected = scaledImage(raw, 1280, 960, Scaler::sharp);
    EXPECT_TRUE(std::equal(asSeen.rgb.begin(), asSeen.rgb.begin() + 1280 * 900 * 3, expected.rgb.begin()));
    int w = 0, h = 0;
    std::vector<uint32_t> shown = windowPixels(w, h);
    RgbImage plain = scaledImage(raw, w, h, Scaler::sharp);
    // Lit pixels of the plain picture: some shown darker (the gaps between scanlines), none brighter.
    int darker = 0, brighter = 0, lit = 0;
    for (int y = 0; y < h * 24 / 25 - 2; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = packed(plain, x, y);
            if (p != 0xAAAAAA) continue;
            ++lit;
            uint32_t g = shown[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFF;
            darker += g < 0xAA - 8;
            brighter += g > 0xAA;
        }
    }
    EXPECT_GT(darker, lit / 5);
    EXPECT_EQ(brighter, 0);
}

TEST_F(SmallScreenWindowTest, FullScreenWithIntegerScalingShowsTheWhole4To3Picture) {
    // Full screen needs a window manager to honour it.
    if (!haveTool("openbox")) GTEST_SKIP() << "openbox is not installed";
    Child manager({"openbox", "--sm-disable"}, {"DISPLAY=" + x_->display()}, dir_, dir_ / "openbox.log");
    ASSERT_TRUE(e2e::waitFor(
        [&] { return x_->run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; },
        kPatience))
        << "the window manager did not start";
    startGame({"--fullscreen", "--integer-scaling"});
    // The manager has made the window full screen and shows it.
    int w = 0, h = 0;
    std::vector<uint32_t> shown;
    ASSERT_TRUE(e2e::waitFor(
        [&] {
            if (!x_->hasState(window_, "_NET_WM_STATE_FULLSCREEN") || !x_->viewable(window_)) return false;
            return XClient().capture(x_->display(), window_, w, h, shown) && w == 1280 && h == 1024;
        },
        kPatience))
        << w << " x " << h;
    // No whole multiple keeps the shape here (1 x 2 would be 640 x 700): 1280 x 960 sharp, not 640 x 350.
    RgbImage raw = screenshot();
    int wrong = -1;
    e2e::waitFor([&] { return (wrong = differences(shown = windowPixels(w, h), w, raw, 0, 32, 1280, 960)) == 0; },
                 kPatience);
    EXPECT_EQ(wrong, 0);
    int lit = 0;
    for (int y : {0, 31, 992, 1023}) {
        for (int x = 0; x < w; ++x)
            lit += shown[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] != 0;
    }
    EXPECT_EQ(lit, 0) << "black bars above and below";
}

TEST_F(WindowTest, TheSettingsFileSizesTheWindowAndMovesThePlayersKeys) {
    fs::create_directories(dir_ / "xdg-config" / "zorblemunk");
    std::ofstream(dir_ / "xdg-config" / "zorblemunk" / "zorblemunk.conf")
        << "scale = 1\nplayer1-keys = \"w a d s\"\nplayer2-keys = \"up left right down\"\n";
    startGame();
    XClient capture;
    int w = 0, h = 0;
    std::vector<uint32_t> shown;
    ASSERT_TRUE(capture.capture(x_->display(), window_, w, h, shown));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    type("yc ");  // sound off (the level opens with its pause), and the title page's c is still c
    ASSERT_TRUE(waitForPlay()) << "no play";
    type("wasd");
    for (const char* k : {"Up", "Left", "Right", "Down"}) key(k);
    type("e8q");  // the old steering keys are nobody's now
    std::optional<int> status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "q did not quit";
    EXPECT_EQ(*status, 0) << log();
    const std::vector<std::string> expected = {"121", "99", "32", "101", "115", "99",
                                               "102", "56", "52", "54",  "50",  "113"};
    EXPECT_EQ(keysSeen(), expected);
}

TEST_F(WindowTest, APauseHoldsTheGameAndARecordingAcrossItReplaysAsIfThereWasNone) {
    startGame({"--record", (dir_ / "paused.script").string()});
    const auto title = [this] { return x_->run("xdotool getwindowname " + std::to_string(window_)); };
    // The window's title once it reads `wanted`, or as it still reads after a generous deadline;
    // not before 300 ms, which each stretch held or running lasts at the least (the game's time
    // of the quit below counts on them).
    const auto titleBecomes = [&title](const std::string& wanted) {
        std::this_thread::sleep_for(300ms);
        std::string now;
        e2e::waitFor([&] { return (now = title()) == wanted; }, kPatience);
        return now;
    };
    type("c ");
    std::this_thread::sleep_for(500ms);
    key("Pause");
    EXPECT_EQ(titleBecomes("ZORBLEMUNK (paused)"), "ZORBLEMUNK (paused)");
    type("q");  // not the game's while it is held
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(game_->wait(0ms).has_value()) << "q reached the game during the pause";
    key("Pause");
    EXPECT_EQ(titleBecomes("ZORBLEMUNK"), "ZORBLEMUNK");
    // The window losing the keyboard pauses too, and getting it back goes on.
    x_->run("xdotool windowfocus " + x_->run("xwininfo -root | awk '/Window id/{print $4}'"));
    EXPECT_EQ(titleBecomes("ZORBLEMUNK (paused)"), "ZORBLEMUNK (paused)");
    ASSERT_TRUE(x_->giveKeyboard(window_));
    EXPECT_EQ(titleBecomes("ZORBLEMUNK"), "ZORBLEMUNK");
    type("q");
    std::optional<int> status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "q did not quit after the pause";
    EXPECT_EQ(*status, 0) << log();

    // The game's own clock leaves out the time it was held: from the c on the title page to
    // the q that quit, the game's time (the recording) falls short of the time that passed (the
    // key log's moments on the monotonic clock, when each key entered the keyboard buffer) by at
    // least 1.5 of the 2.4 seconds or more that the game was held.
    const std::string recording = e2e::readFile(dir_ / "paused.script");
    const size_t cLine = recording.find(" keys c\n"), quitLine = recording.rfind(" keys q");
    ASSERT_TRUE(cLine != std::string::npos && quitLine != std::string::npos) << recording;
    const auto msOfLine = [&recording](size_t at) {
        const size_t start = recording.rfind('\n', at);
        return std::stol(recording.substr(start == std::string::npos ? 0 : start + 1));
    };
    const long gameMs = msOfLine(quitLine) - msOfLine(cLine);
    const auto takenNs = keysTakenNs();
    ASSERT_TRUE(takenNs.count("99") && takenNs.count("113")) << e2e::readFile(dir_ / "keys.log");
    const long passedMs = static_cast<long>((takenNs.at("113") - takenNs.at("99")) / 1000000);
    EXPECT_GT(passedMs - gameMs, 1500) << "passed " << passedMs << " ms, game time " << gameMs << " ms\n" << recording;
    // And it replays headless to the same end.
    e2e::RunFolder folder;
    fs::copy_file(dir_ / "paused.script", folder.path() / "paused.script");
    const e2e::RunResult replay = e2e::runIn(folder, {"--headless", "--script", "paused.script"});
    EXPECT_EQ(replay.status, 0) << replay.err;
}

TEST_F(WindowTest, SigtermAndClosingTheWindowQuitWithStatusZero) {
    startGame();
    type("c");  // at the start prompt
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(kill(game_->pid(), SIGTERM), 0);
    std::optional<int> status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the program did not end on SIGTERM";
    EXPECT_EQ(*status, 0) << log();

    // Closing the window, during the title page's wait for a key.
    startGame();
    XClient x;
    if (!x.available()) GTEST_SKIP() << "no Xlib to send the close request with";
    ASSERT_TRUE(x.requestClose(x_->display(), window_));
    status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the program did not end when its window went";
    EXPECT_EQ(*status, 0) << log();
}

// A data folder that cannot be made is told before the first game, in the title and on stderr,
// and this run's table goes to the current folder, which the player can write: the names typed
// at the end of a game are not lost.
TEST_F(WindowTest, ADataFolderThatCannotBeMadeIsToldAtTheStartAndTheTableGoesWhereItCanBeKept) {
    e2e::writeFile(dir_ / "plain", "a file, not a folder");
    const std::string dataFolder = (dir_ / "plain" / "data" / "zorblemunk").string();
    startGame({}, {"XDG_DATA_HOME=" + (dir_ / "plain" / "data").string()}, "^ZORBLEMUNK - ");
    const std::string note = "cannot keep the high-score table in " + dataFolder +
                             " (Not a directory); this run's table is in " + dir_.string();
    EXPECT_EQ(x_->run("xdotool getwindowname " + std::to_string(window_)), "ZORBLEMUNK - " + note);
    EXPECT_NE(log().find("zorblemunk: " + note + "\n"), std::string::npos) << log();
    ASSERT_EQ(kill(game_->pid(), SIGTERM), 0);
    EXPECT_EQ(game_->wait(kPatience), std::optional<int>(0)) << log();
}

// The window as an image; at --scale 1 --square-pixels it shows the frame pixel for pixel.
RgbImage windowImage(const XSession& x, unsigned long window) {
    XClient capture;
    int width = 0, height = 0;
    std::vector<uint32_t> shown;
    RgbImage image;
    image.width = image.height = 0;
    if (!capture.available() || !capture.capture(x.display(), window, width, height, shown)) return image;
    image.width = width;
    image.height = height;
    for (uint32_t pixel : shown) {
        image.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        image.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        image.rgb.push_back(static_cast<uint8_t>(pixel));
    }
    return image;
}

// A text row of the window read as the font's characters ('?' where none).
std::string windowRow(const XSession& x, unsigned long window, int row, bool inverse = false) {
    const RgbImage image = windowImage(x, window);
    if (image.width != 640 || image.height != 350)
        return "(the window is " + std::to_string(image.width) + " x " + std::to_string(image.height) + ")";
    return textAt(image, 1, row, 80, inverse);
}

// F1 opens the layer over the picture; the game is held under it, its keys are nobody's, and its
// own picture (what a shot or a screenshot takes) stays exactly as it was; Escape closes it.
TEST_F(WindowTest, F1ShowsTheHelpOverTheGameHoldsItAndLeavesItsPictureAlone) {
    // The player's table: two records of a length byte, ten name bytes and the score.
    const fs::path table = dir_ / "data" / "zorblemunk" / "Zorblem.His";
    fs::create_directories(table.parent_path());
    std::string records;
    for (const auto& [name, score] : {std::pair<std::string, int32_t>{"ANN", 12340}, {"BOB", 990}}) {
        records += static_cast<char>(name.size()) + name + std::string(10 - name.size(), ' ');
        for (int b = 0; b < 4; ++b) records += static_cast<char>((score >> (8 * b)) & 0xFF);
    }
    std::ofstream(table, std::ios::binary) << records;
    startGame({"--scale", "1", "--square-pixels"});
    pressEachTaken({"c"});  // the start prompt
    const RgbImage before = screenshot();
    ASSERT_EQ(before.width, 640);
    key("F1");
    const auto rowBecomes = [this](int row, const std::string& text, bool inverse = false) {
        return e2e::waitFor([&] { return windowRow(*x_, window_, row, inverse).find(text) != std::string::npos; },
                            kPatience);
    };
    ASSERT_TRUE(rowBecomes(1, " ZORBLEMUNK " ZM_VERSION " ")) << windowRow(*x_, window_, 1);
    // The help of the start prompt, and the files.
    std::string page;
    for (int row = 1; row <= 25; ++row) page += windowRow(*x_, window_, row) + "\n";
    for (const char* want : {"Start prompt", "Space a new game", "F11, Alt+Enter", "Screenshots"}) {
        EXPECT_NE(page.find(want), std::string::npos) << want << "\n" << page;
    }
    // The top ten, read from the player's table and left as it was.
    key("Tab");
    EXPECT_TRUE(rowBecomes(6, " 1. ANN              12340")) << windowRow(*x_, window_, 6);
    EXPECT_TRUE(rowBecomes(7, " 2. BOB                990")) << windowRow(*x_, window_, 7);
    EXPECT_EQ(e2e::readFile(table), records);
    // What the game shows is as it was: the layer is the window's alone. The notice of the shot
    // shows over the picture, not in it.
    // (The text cursor may blink between the two: one cell's two lines.)
    const RgbImage under = screenshot();
    ASSERT_EQ(under.rgb.size(), before.rgb.size());
    size_t differing = 0;
    for (size_t i = 0; i < under.rgb.size(); i += 3) differing += under.rgb[i] != before.rgb[i];
    EXPECT_LE(differing, 16u) << "the layer reached the game's picture";
    EXPECT_TRUE(rowBecomes(25, " Screenshot saved: zorblemunk-", true)) << windowRow(*x_, window_, 25, true);
    // Held: a q typed now is nobody's.
    type("q");
    key("Escape");
    int w = 0, h = 0;
    int wrong = -1;
    EXPECT_TRUE(
        e2e::waitFor([&] { return (wrong = differences(windowPixels(w, h), w, before, 0, 0, w, h)) == 0; }, kPatience))
        << wrong << " pixels differ from the game's picture once the layer is closed";
    EXPECT_FALSE(game_->wait(0ms).has_value()) << "q reached the game under the layer";
    EXPECT_EQ(keysSeen(), std::vector<std::string>{"99"});
    pressEachTaken({"q"});
    std::optional<int> status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << log();
}

// Left in full screen, the window comes back in full screen, and out of it at the size it had
// before: the place kept is the window's own, never the full screen's.
TEST_F(SmallScreenWindowTest, FullScreenIsKeptWithTheWindowsOwnSize) {
    if (!haveTool("openbox")) GTEST_SKIP() << "openbox is not installed";
    Child manager({"openbox", "--sm-disable"}, {"DISPLAY=" + x_->display()}, dir_, dir_ / "openbox.log");
    ASSERT_TRUE(e2e::waitFor(
        [&] { return x_->run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; },
        kPatience))
        << "the window manager did not start";
    const fs::path kept = dir_ / "data" / "zorblemunk" / "window-place";
    const auto size = [this] {
        XClient capture;
        int w = 0, h = 0;
        std::vector<uint32_t> shown;
        return capture.capture(x_->display(), window_, w, h, shown) ? std::to_string(w) + " " + std::to_string(h)
                                                                    : std::string("none");
    };
    const auto quit = [this] {
        ASSERT_EQ(kill(game_->pid(), SIGTERM), 0);
        ASSERT_EQ(game_->wait(kPatience), std::optional<int>(0)) << log();
    };
    const auto fullscreen = [this](bool wanted) {
        return e2e::waitFor(
            [&] { return x_->hasState(window_, "_NET_WM_STATE_FULLSCREEN") == wanted && x_->viewable(window_); },
            kPatience);
    };
    startGame();
    const std::string windowed = size();
    key("F11");
    ASSERT_TRUE(fullscreen(true));
    quit();
    std::string place = e2e::readFile(kept);
    EXPECT_TRUE(place.ends_with(" " + windowed + "\nfull\n")) << place << "the window was " << windowed;

    startGame();
    ASSERT_TRUE(fullscreen(true)) << "not back in full screen";
    key("F11");
    ASSERT_TRUE(fullscreen(false));
    quit();
    place = e2e::readFile(kept);
    EXPECT_TRUE(place.ends_with(" " + windowed + "\nwindowed\n")) << place << "the window was " << windowed;
}

// A setting changed in the layer takes effect at once and lands in the settings file, every other
// line and comment as the player wrote them; keys that clash are refused as on the command line,
// and keys bound there steer in the game.
TEST_F(WindowTest, OptionsChangedInTheLayerTakeEffectAndLandInTheSettingsFile) {
    const fs::path file = dir_ / "xdg-config" / "zorblemunk" / "zorblemunk.conf";
    fs::create_directories(file.parent_path());
    const std::string mine =
        "# my own settings\nscale = 1   # small for now\n\n  # the pad\npause-when-unfocused = \"off\"\n";
    std::ofstream(file) << mine;
    startGame();
    const auto size = [this] {
        XClient capture;
        int w = 0, h = 0;
        std::vector<uint32_t> shown;
        return capture.capture(x_->display(), window_, w, h, shown) ? std::to_string(w) + " x " + std::to_string(h)
                                                                    : std::string("none");
    };
    ASSERT_EQ(size(), "640 x 480");
    key("F1");
    for (const char* k : {"Tab", "Tab", "Right"}) key(k);  // the options: the window's size, one up
    EXPECT_TRUE(e2e::waitFor([&] { return size() == "1280 x 960"; }, kPatience)) << size();
    const auto settings = [&file] { return e2e::readFile(file); };
    EXPECT_EQ(settings(),
              "# my own settings\nscale = 2   # small for now\n\n  # the pad\npause-when-unfocused = \"off\"\n");

    // Player 1 on w a d s; then player 2's up on w too, which is refused.
    for (const char* k : {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return", "w", "a", "d", "s"})
        key(k);
    ASSERT_TRUE(waitForText(settings, "player1-keys = \"w a d s\"\n")) << settings();
    for (const char* k : {"Down", "Return", "w", "Up", "Right", "Down"}) key(k);
    key("Escape");
    type("yc ");
    ASSERT_TRUE(waitForPlay()) << "no play";
    type("wasdq");
    std::optional<int> status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "q did not quit";
    EXPECT_EQ(*status, 0) << log();
    EXPECT_EQ(keysSeen(), (std::vector<std::string>{"121", "99", "32", "101", "115", "99", "102", "113"}));
    EXPECT_EQ(settings(),
              "# my own settings\nscale = 2   # small for now\n\n  # the pad\npause-when-unfocused = \"off\"\n"
              "player1-keys = \"w a d s\"\n")
        << "the clashing keys are not kept";
}

// Docks match a running window to its menu entry by the window's class, and show the entry's
// icon for it; the window comes back where the player left it and at that size.
TEST_F(WindowTest, TheWindowHasTheDesktopEntrysClassAndComesBackWhereItWas) {
    const std::string entry = e2e::readFile(fs::path(ZM_SOURCE_DIR) / "data" / "zorblemunk.desktop");
    const size_t at = entry.find("\nStartupWMClass=");
    ASSERT_NE(at, std::string::npos) << entry;
    const std::string wmClass = entry.substr(at + 16, entry.find('\n', at + 1) - at - 16);
    startGame();
    const std::string id = std::to_string(window_);
    EXPECT_EQ(x_->run("xprop -id " + id + " WM_CLASS"), "WM_CLASS(STRING) = \"" + wmClass + "\", \"" + wmClass + "\"");

    const auto geometry = [this](unsigned long window) {
        return x_->run("xdotool getwindowgeometry --shell " + std::to_string(window) +
                       " | grep -v -e WINDOW -e SCREEN | tr '\\n' ' '");
    };
    const std::string moved = "X=150 Y=100 WIDTH=900 HEIGHT=700";
    x_->run("xdotool windowsize " + id + " 900 700 windowmove " + id + " 150 100");
    ASSERT_TRUE(e2e::waitFor([&] { return geometry(window_) == moved; }, kPatience)) << geometry(window_);
    // The window has had the X server's word of it before the signal comes.
    ASSERT_EQ(kill(game_->pid(), SIGTERM), 0);
    std::optional<int> status = game_->wait(kPatience);
    ASSERT_TRUE(status.has_value()) << "the program did not end on SIGTERM";
    EXPECT_EQ(*status, 0) << log();

    startGame();
    EXPECT_EQ(geometry(window_), moved);
    // A scale asked for sizes the window; the place is still the one it had.
    ASSERT_EQ(kill(game_->pid(), SIGTERM), 0);
    ASSERT_TRUE(game_->wait(kPatience).has_value());
    startGame({"--scale", "1"});
    EXPECT_EQ(geometry(window_), "X=150 Y=100 WIDTH=640 HEIGHT=480");
}

// The system's reason, as for any file the user names, or what the name leads to instead of a
// file (a pipe is never waited on); the game plays on without the mappings.
TEST_F(WindowTest, PadMappingsThatCannotBeReadAreNamedWithTheSystemsReason) {
    fs::create_directories(dir_ / "a-folder");
    ASSERT_EQ(mkfifo((dir_ / "a-pipe").c_str(), 0600), 0);
    const fs::path defaultPlace = dir_ / "config/zorblemunk/gamecontrollerdb.txt";
    fs::create_directories(defaultPlace.parent_path());
    ASSERT_EQ(mkfifo(defaultPlace.c_str(), 0600), 0);
    struct Case {
        std::string path;  // empty: the default place
        std::string message;
    };
    const Case cases[] = {
        {"nowhere.txt", "zorblemunk: cannot read the pad mappings nowhere.txt: No such file or directory\n"},
        {"a-folder", "zorblemunk: cannot read the pad mappings a-folder: it is a directory, not a file\n"},
        {"a-pipe", "zorblemunk: cannot read the pad mappings a-pipe: it is a named pipe, not a file\n"},
        {"",
         "zorblemunk: cannot read the pad mappings " + defaultPlace.string() + ": it is a named pipe, not a file\n"},
    };
    for (const Case& c : cases) {
        if (c.path.empty()) {
            startGame({}, {"XDG_CONFIG_HOME=" + (dir_ / "config").string()});
        } else {
            startGame({"--pad-mappings", c.path});
        }
        EXPECT_TRUE(waitForText([this] { return log(); }, c.message)) << log();
        ASSERT_EQ(kill(game_->pid(), SIGTERM), 0);
        std::optional<int> status = game_->wait(kPatience);
        ASSERT_TRUE(status.has_value()) << "the program did not end on SIGTERM";
        EXPECT_EQ(*status, 0) << log();
    }
}

}  // namespace
}  // namespace zm
