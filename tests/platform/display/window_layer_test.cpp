/*
 * Drives the window's overlay by key presses and reads it back as text, with a fixed time passed
 * in so that notices expire at exact moments. The fixture plays the program behind the overlay: it
 * accepts or refuses each setting and records the accepted ones. The tests walk through the help,
 * top ten and options pages, change values, bind keys, and finally compare the drawn pixels with
 * the font.
 */
#include "platform/display/window_layer.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "platform/input/key_positions.h"

namespace zm {
namespace {

using K = LayerInput::Kind;

constexpr int64_t kNow = 1000000000;

// The layer's lines as one text, to look for what it shows.
std::string shown(const WindowLayer& layer, int64_t now = kNow) {
    // Each row ends in a newline, so a search for a phrase can't match across two rows.
    std::string text;
    for (const std::string& line : layer.lines(now)) text += line + "\n";
    return text;
}

// The result is dereferenced unchecked, so the name must be one that positionNamed knows.
uint16_t usageOf(const char* name) { return positionNamed(name)->usage; }

// The settings callback holds this fixture's address, so a copied or moved fixture would still
// report to the old one. The three options stand in the order the tests step through with the down
// key: a list of values, a switch, and keys that are bound by pressing them.
struct LayerFixture {
    std::map<std::string, std::string> kept;  // what the program was handed, by key
    std::string refusal;                      // what the program says to the next change
    WindowLayer layer{
        LayerFacts{"1.2.3", "/home/ann/.local/share/zorblemunk/Zorblem.His",
                   "/home/ann/.config/zorblemunk/zorblemunk.conf", "/home/ann/.local/share/zorblemunk/screenshots",
                   "/home/ann",
                   [] {
                       return std::vector<std::string>{" 1. ANN          12340", " 2. BOB            990"};
                   }},
        {{"scale", "Window size", {"1", "2", "3"}, "1"},
         {"crt", "Scanlines", {"false", "true"}, "false"},
         {"player1-keys", "Player 1's keys", {}, "e s f c"}},
        [this](const std::string& key, const std::string& value) {
            // An empty answer means the change was taken. Any other text is the reason for
            // refusing it, and the recorded value stays as it was.
            if (!refusal.empty()) return refusal;
            kept[key] = value;
            return std::string{};
        }};

    void press(K kind, uint16_t usage = 0) { layer.press({kind, usage}, kNow); }
    // Expects the layer to be open on the help page: the first press goes to the top ten, the
    // second to the options.
    void toOptions() {
        press(K::nextPage);
        press(K::nextPage);
    }
};

TEST(WindowLayer, HelpShowsTheKeysOfWhereTheGameIsTheWindowsKeysTheFilesAndTheVersion) {
    KeyBindings moved;
    std::string error;
    // The four names are given in the order up, left, right, down, so "w a d s" makes W up and S
    // down. The parsed value is used unchecked and has to be valid.
    moved.bind(1, *KeyBindings::parse("w a d s", error));
    struct Case {
        KeyReading reading;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {KeyReading::play, {"W up  A left  D right  S down", "8 up  4 left", "+ faster"}, {"Title page", "Backspace"}},
        {KeyReading::commands, {"C colour  M mono", "Space a new game", "W up"}, {"Backspace"}},
        {KeyReading::names, {"Backspace, Delete", "Enter"}, {"W up", "Space a new game"}},
    };
    // A fresh fixture for each reading, so no page or notice carries over from the case before.
    for (const Case& c : cases) {
        LayerFixture f;
        f.layer.open(c.reading, moved);
        const std::string text = shown(f.layer);
        for (const std::string& want : c.present) EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
        for (const std::string& not_ : c.absent) EXPECT_EQ(text.find(not_), std::string::npos) << not_ << "\n" << text;
        // These stand on the help page whatever the game is reading. The paths were given in full,
        // but the home directory at their front is shown as "~".
        for (const char* always : {" ZORBLEMUNK 1.2.3 ", "F11, Alt+Enter", "Pause", "F12, Shift+F12",
                                   "~/.local/share/zorblemunk/Zorblem.His", "~/.config/zorblemunk/zorblemunk.conf",
                                   "~/.local/share/zorblemunk/screenshots"}) {
            EXPECT_NE(text.find(always), std::string::npos) << always << "\n" << text;
        }
    }
}

TEST(WindowLayer, OnThePageItTellsThePagesKeysAndWhatTheBrowserKeepsAndNoFiles) {
    LayerFixture f;
    LayerFacts facts;
    facts.version = "1.2.3";
    // Replaces the fixture's layer with one that has no options, no callback, no paths and no
    // reader for the top ten, so the pages must cope with all of these being empty.
    f.layer = WindowLayer(facts, {}, {}, WindowLayer::Host::page);
    f.layer.open(KeyReading::commands, KeyBindings{});
    const std::string help = shown(f.layer);
    for (const char* want : {" ZORBLEMUNK 1.2.3 ", "The page", "F11, Alt+Enter", "Help", "Kept in this browser",
                             "Table... in the bar", "Space a new game"}) {
        EXPECT_NE(help.find(want), std::string::npos) << want << "\n" << help;
    }
    // No screenshots and no files in a page.
    for (const char* not_ : {"F12", "Your files", "Screenshots", "A pad"}) {
        EXPECT_EQ(help.find(not_), std::string::npos) << not_ << "\n" << help;
    }
    f.press(K::nextPage);
    EXPECT_NE(shown(f.layer).find("The ten best kept in this browser"), std::string::npos) << shown(f.layer);
    f.press(K::nextPage);
    EXPECT_NE(shown(f.layer).find("Taken at once, and kept in this browser"), std::string::npos) << shown(f.layer);
}

TEST(WindowLayer, PagesTurnBothWaysAndTheTopTenIsReadAsItsPageOpens) {
    LayerFixture f;
    int reads = 0;
    // A layer of its own, whose reader counts its calls and puts the count in the line it returns.
    // The text shown then tells which reading it came from.
    WindowLayer layer(LayerFacts{"1", "t", "s", "p", "",
                                 [&reads] {
                                     ++reads;
                                     return std::vector<std::string>{" 1. ANN   " + std::to_string(reads)};
                                 }},
                      {}, nullptr);
    layer.open(KeyReading::commands, KeyBindings());
    EXPECT_EQ(layer.page(), WindowLayer::Page::help);
    // The pages form a ring of help, top ten and options, so going back from the first one arrives
    // at the last.
    layer.press({K::previousPage}, kNow);
    EXPECT_EQ(layer.page(), WindowLayer::Page::options);
    layer.press({K::previousPage}, kNow);
    EXPECT_EQ(layer.page(), WindowLayer::Page::topTen);
    EXPECT_NE(shown(layer).find(" 1. ANN   1"), std::string::npos) << shown(layer);
    // Three steps forward pass options and help and reach the top ten again. It now shows 2: the
    // list is read once per visit, neither kept from the first time nor read on the other pages.
    layer.press({K::nextPage}, kNow);
    layer.press({K::nextPage}, kNow);
    layer.press({K::nextPage}, kNow);
    EXPECT_NE(shown(layer).find(" 1. ANN   2"), std::string::npos) << "read again: " << shown(layer);
    const uint64_t before = layer.generation();
    layer.press({K::close}, kNow);
    EXPECT_FALSE(layer.isOpen());
    // Closing changes what is shown, so the generation must move on as well.
    EXPECT_NE(layer.generation(), before);
}

TEST(WindowLayer, OptionsChangeOneStepAtATimeWithinTheirValuesAndARefusalKeepsTheValue) {
    LayerFixture f;
    f.layer.open(KeyReading::commands, KeyBindings());
    f.toOptions();
    // At the end of the list the value neither wraps round to "3" nor reaches the callback.
    f.press(K::left);  // already the first value: nothing to change
    EXPECT_TRUE(f.kept.empty());
    // From "1" the presses give "2", then "3", and the third leaves it at "3".
    f.press(K::right);
    f.press(K::right);
    f.press(K::right);  // the last value stays
    EXPECT_EQ(f.kept["scale"], "3");
    f.press(K::down);
    // Enter moves a two-valued option to its other value, here from "false" to "true".
    f.press(K::enter);
    EXPECT_EQ(f.kept["crt"], "true");
    f.refusal = "Cannot write the setting";
    // Left would set "false" again, but the callback now refuses. The earlier "true" has to
    // survive and the reason has to appear as a notice.
    f.press(K::left);
    EXPECT_EQ(f.kept["crt"], "true");
    const std::string text = shown(f.layer);
    EXPECT_NE(text.find("Cannot write the setting"), std::string::npos) << text;
    EXPECT_NE(text.find("on"), std::string::npos) << "still on:\n" << text;
    // The notice is already gone at exactly its start plus kNoticeNs; the end of its time is
    // exclusive.
    EXPECT_EQ(shown(f.layer, kNow + WindowLayer::kNoticeNs).find("Cannot write"), std::string::npos)
        << "the notice runs out";
}

TEST(WindowLayer, KeysAreBoundByPressingThemAndEscapeKeepsTheOldOnes) {
    LayerFixture f;
    f.layer.open(KeyReading::play, KeyBindings());
    f.toOptions();
    // Two rows down is the keys option. The selection stays there, so the later Enter presses
    // start binding again without moving.
    f.press(K::down);
    f.press(K::down);
    f.press(K::enter);
    ASSERT_TRUE(f.layer.bindingKeys());
    EXPECT_NE(shown(f.layer).find("press the key for up"), std::string::npos) << shown(f.layer);
    // The keys are asked for in the order up, left, right, down. The one just pressed is shown in
    // front of the question for the next.
    f.press(K::key, usageOf("w"));
    EXPECT_NE(shown(f.layer).find("w press the key for left"), std::string::npos) << shown(f.layer);
    // While keys are being bound, close ends only the binding and leaves the layer open. The "w"
    // already pressed is dropped, and the callback hears nothing.
    f.press(K::close);  // Escape: nothing bound
    EXPECT_FALSE(f.layer.bindingKeys());
    EXPECT_TRUE(f.layer.isOpen());
    EXPECT_TRUE(f.kept.empty());

    f.press(K::enter);
    // The fourth key completes the set, which goes to the callback in one piece as names with
    // spaces between. A named key such as "up" can be bound like a letter.
    for (const char* name : {"w", "a", "d", "up"}) f.press(K::key, usageOf(name));
    EXPECT_FALSE(f.layer.bindingKeys());
    EXPECT_EQ(f.kept["player1-keys"], "w a d up");

    f.refusal = "The keys clash: player 2's up key";
    f.press(K::enter);
    // The refusal can come only after the fourth key, since the set is handed over whole. All four
    // new keys are then discarded, not just the one that clashes.
    for (const char* name : {"8", "a", "d", "s"}) f.press(K::key, usageOf(name));
    EXPECT_EQ(f.kept["player1-keys"], "w a d up");
    const std::string text = shown(f.layer);
    EXPECT_NE(text.find("The keys clash"), std::string::npos) << text;
    EXPECT_NE(text.find("w a d up"), std::string::npos) << "the keys as they were:\n" << text;
}

// Only what the layer covers changes; a notice alone covers the bottom row and runs out.
TEST(WindowLayer, DrawsItsCellsInTheFontOverThePictureAndNothingElse) {
    LayerFixture f;
    RgbImage frame;
    // 0x42 is neither the 0 of black nor the 0xAA of light grey, so a pixel drawn in either colour
    // differs from the background.
    frame.rgb.assign(static_cast<size_t>(frame.width) * frame.height * 3, 0x42);
    RgbImage drawn = frame;
    // The layer was never opened, so the notice is all it has to show. It takes the 25th text row,
    // y 336 up to 350.
    f.layer.notice("Screenshot saved: zorblemunk-1.png", kNow);
    EXPECT_TRUE(f.layer.showsAt(kNow));
    const Box box = f.layer.bounds(kNow);
    EXPECT_EQ(box.y0, 24 * 14);
    EXPECT_EQ(box.y1, 350);
    f.layer.drawOver(drawn, kNow);
    for (int y = 0; y < frame.height; ++y) {
        const size_t row = static_cast<size_t>(y) * frame.width * 3;
        const bool same = std::equal(frame.rgb.begin() + static_cast<long>(row),
                                     frame.rgb.begin() + static_cast<long>(row + frame.width * 3),
                                     drawn.rgb.begin() + static_cast<long>(row));
        // Rows above the box must be untouched, byte for byte. Each row inside it must differ
        // somewhere, including those where no glyph has a lit pixel, so the notice needs a
        // background of its own.
        EXPECT_EQ(same, y < box.y0) << "row " << y;
    }
    // A cell of the notice is the font's glyph, as the text screen draws it.
    const std::string bottom = f.layer.lines(kNow).back();
    // The place in the string is the text column counted from 0, so multiplying it by 8 gives the
    // glyph's left edge in pixels.
    const size_t at = bottom.find('S');
    ASSERT_NE(at, std::string::npos) << bottom;
    // Starts from the same background as the drawn image, so a pixel that drawCharacter left alone
    // would still read 0x42.
    RgbImage glyph = frame;
    drawCharacter(glyph, static_cast<int>(at) * 8, 24 * 14, 'S', 0, 7);
    for (int y = 24 * 14; y < 350; ++y) {
        for (int x = static_cast<int>(at) * 8; x < static_cast<int>(at) * 8 + 8; ++x) {
            const size_t i = (static_cast<size_t>(y) * frame.width + static_cast<size_t>(x)) * 3;
            ASSERT_EQ(drawn.rgb[i], glyph.rgb[i]) << x << "," << y;
        }
    }
    EXPECT_FALSE(f.layer.showsAt(kNow + WindowLayer::kNoticeNs));
    EXPECT_TRUE(f.layer.bounds(kNow + WindowLayer::kNoticeNs).empty());
    // The next change falls on the very moment at which showsAt turns false, so a caller that
    // waits until then finds the notice gone.
    EXPECT_EQ(f.layer.nextChangeNs(kNow), kNow + WindowLayer::kNoticeNs);
}

}  // namespace
}  // namespace zm
