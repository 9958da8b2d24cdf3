// The pads' rules, whoever reads the pads: which player a pad steers, what each button types
// for what the game reads keys for, the stick's dead zone, and pads read as snapshots.
#include "platform/input/gamepad_keys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/input/polled_gamepads.h"

namespace zm {
namespace {

std::string text(const std::vector<TypedKey>& typed) {
    std::string out;
    for (TypedKey k : typed) {
        EXPECT_EQ(k.code, 0);
        out += static_cast<char>(k.ch);
    }
    return out;
}

constexpr int kIn = GamepadKeys::kStickDeadZone - 1;
constexpr int kOut = GamepadKeys::kStickDeadZone;

TEST(GamepadKeys, EachButtonTypesItsPlayersKeyInPlayAndThePagesKeysOnTheTextPages) {
    GamepadKeys keys;
    keys.connect(7);  // player 1
    keys.connect(3);  // player 2
    keys.connect(5);  // nobody
    struct Case {
        int32_t pad;
        KeyReading reading;
        PadButton button;
        const char* typed;
    };
    const Case cases[] = {
        {7, KeyReading::play, PadButton::up, "e"},
        {7, KeyReading::play, PadButton::left, "s"},
        {7, KeyReading::play, PadButton::right, "f"},
        {7, KeyReading::play, PadButton::down, "c"},
        {3, KeyReading::play, PadButton::up, "8"},
        {3, KeyReading::play, PadButton::left, "4"},
        {3, KeyReading::play, PadButton::right, "6"},
        {3, KeyReading::play, PadButton::down, "2"},
        {5, KeyReading::play, PadButton::up, ""},  // a third pad steers nobody
        {7, KeyReading::play, PadButton::start, " "},
        {7, KeyReading::play, PadButton::a, ""},  // c would steer player 1
        {3, KeyReading::play, PadButton::b, ""},
        {3, KeyReading::play, PadButton::back, ""},
        {7, KeyReading::commands, PadButton::a, "c"},  // colour play
        {3, KeyReading::commands, PadButton::b, "m"},  // mono play
        {7, KeyReading::commands, PadButton::start, " "},
        {3, KeyReading::commands, PadButton::back, "Q"},  // the prompt's quit, which play ignores
        {5, KeyReading::commands, PadButton::a, "c"},     // the pages' keys are anybody's
        {7, KeyReading::commands, PadButton::down, ""},   // c would choose colour play
        {7, KeyReading::names, PadButton::a, ""},
        {7, KeyReading::names, PadButton::start, ""},
        {7, KeyReading::names, PadButton::back, ""},
        {7, KeyReading::names, PadButton::up, ""},
        {9, KeyReading::commands, PadButton::start, ""},  // a pad never connected
    };
    for (const Case& c : cases) {
        std::vector<TypedKey> typed;
        keys.press(c.pad, c.button, c.reading, typed);
        EXPECT_EQ(text(typed), c.typed) << "pad " << c.pad << " reading " << static_cast<int>(c.reading) << " button "
                                        << static_cast<int>(c.button);
    }
}

TEST(GamepadKeys, APadKeepsItsPlayerUntilUnpluggedAndANewPadTakesTheFreeOne) {
    GamepadKeys keys;
    keys.connect(1);
    keys.connect(2);
    keys.connect(1);  // told twice: still one pad
    keys.connect(3);
    EXPECT_EQ(keys.playerOf(1), 1);
    EXPECT_EQ(keys.playerOf(2), 2);
    EXPECT_EQ(keys.playerOf(3), 0);
    keys.disconnect(1);
    keys.disconnect(8);  // unknown: nothing changes
    EXPECT_EQ(keys.playerOf(1), 0);
    EXPECT_EQ(keys.playerOf(2), 2);
    EXPECT_EQ(keys.playerOf(3), 0);  // a pad that steered nobody does not move up
    keys.connect(4);
    EXPECT_EQ(keys.playerOf(4), 1);
    keys.disconnect(2);
    keys.disconnect(4);
    keys.connect(2);  // back again: the first free player
    EXPECT_EQ(keys.playerOf(2), 1);
}

TEST(GamepadKeys, TheStickSteersOnceWhenTheAxisItLeansAlongMostChangesDirection) {
    GamepadKeys keys;
    keys.connect(1);
    struct Step {
        int x, y;
        KeyReading reading;
        const char* typed;
    };
    const Step steps[] = {
        {kIn, -kIn, KeyReading::play, ""},       // inside the dead zone on both axes
        {-kOut, 0, KeyReading::play, "s"},       // left, just out
        {-32768, 0, KeyReading::play, ""},       // the far end: no change of direction
        {-32767, 32767, KeyReading::play, "c"},  // as far down as left: a tie goes to the vertical
        {kOut, kOut - 1, KeyReading::play, "f"}, {0, 0, KeyReading::play, ""},
        {kOut, 0, KeyReading::play, "f"},       // the same way after the middle: a new push
        {0, -32767, KeyReading::commands, ""},  // leaning on a text page types nothing...
        {0, -32767, KeyReading::play, ""},      // ...and play starts with that direction taken
        {32767, 0, KeyReading::names, ""},       {0, 32767, KeyReading::play, "c"},
    };
    for (const Step& s : steps) {
        std::vector<TypedKey> typed;
        keys.moveStick(1, s.x, s.y, s.reading, typed);
        EXPECT_EQ(text(typed), s.typed) << s.x << "," << s.y;
    }
    // One axis at a time, as events come: the other keeps where it was.
    std::vector<TypedKey> typed;
    keys.moveStick(1, StickAxis::y, 0, KeyReading::play, typed);
    keys.moveStick(1, StickAxis::x, -kOut, KeyReading::play, typed);
    keys.moveStick(1, StickAxis::y, -kOut - 1, KeyReading::play, typed);
    keys.moveStick(2, StickAxis::y, 32767, KeyReading::play, typed);  // not connected
    EXPECT_EQ(text(typed), "se");
}

TEST(PolledGamepads, AButtonTypesAsItGoesDownAndAPadMissingFromAReadingIsUnplugged) {
    const uint32_t up = padButtonBit(PadButton::up), left = padButtonBit(PadButton::left);
    const uint32_t start = padButtonBit(PadButton::start), a = padButtonBit(PadButton::a);
    struct Reading {
        std::vector<PadSnapshot> pads;
        KeyReading reading;
        const char* typed;
    };
    const Reading readings[] = {
        {{}, KeyReading::commands, ""},
        {{{10, a, 0, 0}}, KeyReading::commands, "c"},  // held as it is first seen: a press
        {{{10, a, 0, 0}}, KeyReading::commands, ""},   // still held
        {{{10, start, 0, 0}}, KeyReading::commands, " "},
        {{{10, 0, 0, 0}, {20, up, 0, 0}}, KeyReading::play, "8"},
        {{{10, up | left, 0, 0}, {20, up, 0, 0}}, KeyReading::play, "es"},  // in the order of the buttons
        {{{10, up, kOut, 0}, {20, 0, 0, 0}}, KeyReading::play, "f"},
        {{{20, left, 0, 0}}, KeyReading::play, "4"},                                // the first pad unplugged
        {{{20, left, 0, 0}, {30, left, 0, 0}}, KeyReading::play, "s"},              // a new one takes player 1
        {{{40, up, 0, 0}, {20, 0, 0, 0}, {30, left, 0, 0}}, KeyReading::play, ""},  // a third steers nobody
        {{}, KeyReading::play, ""},
        {{{40, up, 0, 0}}, KeyReading::play, "e"},  // alone now: it takes player 1 and its held button counts
    };
    PolledGamepads pads;
    for (size_t i = 0; i < std::size(readings); ++i) {
        std::vector<TypedKey> typed;
        pads.update(readings[i].pads, readings[i].reading, typed);
        EXPECT_EQ(text(typed), readings[i].typed) << "reading " << i;
    }
    EXPECT_EQ(pads.playerOf(40), 1);
    EXPECT_FALSE(pads.empty());
    std::vector<TypedKey> typed;
    pads.update({}, KeyReading::play, typed);
    EXPECT_TRUE(pads.empty());
}

}  // namespace
}  // namespace zm
