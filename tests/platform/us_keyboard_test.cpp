#include "platform/us_keyboard.h"

#include <gtest/gtest.h>

namespace zm {
namespace {

// Usages from the USB HID usage tables, keyboard page; the characters from a US keyboard.
TEST(UsKeyboard, PositionsTypeTheUsCharacters) {
    struct Case {
        int usage;
        bool shift;
        std::optional<char> ch;
    };
    const Case cases[] = {
        {4, false, 'a'},  {29, true, 'Z'},    {30, false, '1'},
        {39, true, ')'},  {31, true, '@'},  // not the '"' of a UK layout
        {44, false, ' '}, {52, true, '"'},    {53, false, '`'},
        {56, true, '?'},  {96, false, '8'},   {96, true, '8'},  // keypad 8, Num Lock on
        {99, false, '.'}, {100, false, '\\'}, {40, false, {}},  // Enter has no character here
        {41, false, {}},  {57, false, {}},    {82, false, {}},  // Escape, Caps Lock, Up
        {88, false, {}},                                        // keypad Enter
        {3, false, {}},   {101, false, {}},   {-1, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(usCharacterAt(c.usage, c.shift), c.ch) << c.usage << (c.shift ? " shifted" : "");
    }
}

}  // namespace
}  // namespace zm
