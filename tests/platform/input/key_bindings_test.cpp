/*
 * Checks the table of key positions and the steering keys chosen from it. Positions are looked up
 * by name, code, usage number or typed character, and the results are compared as pointers into
 * that one table. Steering text goes through KeyBindings::parse, then bind, and clash at last
 * tells in words whether two jobs share a key.
 */
#include "platform/input/key_bindings.h"

#include <gtest/gtest.h>

namespace zm {
namespace {

TEST(KeyPositions, NamesCodesAndUsageNumbersFindTheSameKey) {
    for (const KeyPosition& p : keyPositions()) {
        // Comparing addresses also proves the table free of duplicates: if two entries shared a
        // usage, code or name, a lookup could return only one of them and the other would fail
        // here.
        EXPECT_EQ(positionOfUsage(p.usage), &p) << p.name;
        EXPECT_EQ(positionOfCode(p.code), &p) << p.name;
        EXPECT_EQ(positionNamed(p.name), &p) << p.name;
    }
    EXPECT_EQ(positionNamed("KP8"), positionNamed("Numpad8"));
    EXPECT_EQ(positionNamed("W"), positionNamed("w"));
    EXPECT_EQ(positionNamed("f12"), nullptr);
    EXPECT_EQ(positionOfUsage(0), nullptr);
}

TEST(KeyPositions, AKeyKnownOnlyByWhatItTypesFindsTheUsKeyTypingIt) {
    struct Case {
        std::string_view key;
        // The expected position is given by its code and looked up in the table. Rows such as
        // "KeyC" and "Space" show that a code is not accepted as typed text.
        const char* code;  // nullptr: no position
        bool shift;
    };
    const Case cases[] = {
        {"c", "KeyC", false},
        {"C", "KeyC", true},
        {"8", "Digit8", false},
        {"+", "Equal", true},
        {"-", "Minus", false},
        {" ", "Space", false},
        {"*", "Digit8", true},
        {"Enter", "Enter", false},
        {"Backspace", "Backspace", false},
        {"ArrowLeft", "ArrowLeft", false},
        {"Delete", "Delete", false},
        {"Escape", "Escape", false},
        {"é", nullptr, false},
        {"Unidentified", nullptr, false},
        {"", nullptr, false},
        {"\n", nullptr, false},
        {"KeyC", nullptr, false},
        {"NumpadAdd", nullptr, false},
        {"Space", nullptr, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a lookup that finds the key but leaves
        // shift unset fails. Where no position is expected, shift is not checked.
        bool shift = !c.shift;
        const KeyPosition* p = positionTyping(c.key, shift);
        EXPECT_EQ(p, c.code ? positionOfCode(c.code) : nullptr) << c.key;
        if (c.code) {
            EXPECT_EQ(shift, c.shift) << c.key;
        }
    }
}

TEST(KeyBindings, TheGamesOwnKeysAreTheDefaultAndReadBack) {
    const KeyBindings keys;
    EXPECT_EQ(KeyBindings::describe(keys.steering(1)), "e s f c");
    EXPECT_EQ(KeyBindings::describe(keys.steering(2)), "8/kp8 4/kp4 6/kp6 2/kp2");
    EXPECT_EQ(keys.clash(), "");
    std::string error;
    // Extra blanks, capitals and the longer name Numpad2 must all lead to the same keys as player
    // 2's defaults.
    auto parsed = KeyBindings::parse(" 8/kp8  4/kp4 6/KP6 2/Numpad2 ", error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(*parsed, keys.steering(2));
    // The slash key itself, alone and as an alternative.
    parsed = KeyBindings::parse("/ ; . ,/kp/", error);
    ASSERT_TRUE(parsed) << error;
    // A slash can be a key, a separator or the end of a name: the first word is the slash key,
    // while ",/kp/" is the comma key or the keypad's slash.
    EXPECT_EQ(KeyBindings::describe(*parsed), "/ ; . ,/kp/");
}

TEST(KeyBindings, BadTextIsNamed) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Too few keys, too many, an unknown name, and a separator with nothing after it, which counts
    // as an empty name.
    const Case cases[] = {
        {"w a d", "four keys are needed, for up, left, right and down (alternatives joined by /), not \"w a d\""},
        {"w a d s x",
         "four keys are needed, for up, left, right and down (alternatives joined by /), not \"w a d s x\""},
        {"w a d f12", "no key is called \"f12\""},
        {"w a/ d s", "no key is called \"\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(KeyBindings::parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(KeyBindings, AClashNamesBothJobs) {
    struct Case {
        const char* player1;
        const char* player2;
        const char* clash;
    };
    // Keys clash by position, not by character: "=" collides with the game's + because one key
    // types both. A player's own directions can clash too, as in "w a d w", and a single
    // alternative is enough, as in "-/left".
    const Case cases[] = {
        {"i j l k", "8/kp8 4/kp4 6/kp6 2/kp2", ""},
        {"e s f c", "up left right down", ""},
        {"8 4 6 2", "up left right down", ""},  // player 2 moved away first
        {"w a d s", "e s f c", "player 2's left key \"s\" is already player 1's down key"},
        {"w a d w", "up left right down", "player 1's down key \"w\" is already player 1's up key"},
        {"q a d s", "up left right down", "player 1's up key \"q\" is the game's q key"},
        {"w a d s", "up left right kp+", "player 2's down key \"kp+\" is the game's + key"},
        {"w a d s", "= left right down", "player 2's up key \"=\" is the game's + key"},
        {"w a d s", "up -/left right down", "player 2's left key \"-\" is the game's - key"},
        {"y a d s", "up left right down", "player 1's up key \"y\" is the game's y key"},
    };
    for (const Case& c : cases) {
        KeyBindings keys;
        std::string error;
        // The result is used unchecked, so the key texts in the table above must all parse.
        keys.bind(1, *KeyBindings::parse(c.player1, error));
        keys.bind(2, *KeyBindings::parse(c.player2, error));
        // Asked only after both players are bound, so an overlap between the two steps does not
        // count: in the third row player 1 takes 8 4 6 2 while player 2 still has them by default.
        EXPECT_EQ(keys.clash(), c.clash) << c.player1 << " | " << c.player2;
    }
}

}  // namespace
}  // namespace zm
