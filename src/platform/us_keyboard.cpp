/*
 * Answers which characters a US keyboard types at a USB HID usage, from a table fixed at compile
 * time. usKeyAt scans that table and hands back the pair at the position; the header's inline
 * usCharacterAt then picks the plain or the shifted half. No state is kept between calls, so they
 * may come in any order.
 */
#include "platform/us_keyboard.h"

#include <array>

namespace zm {

namespace {

// Each row carries its own usage because the numbering has gaps: 40 to 43, 57 to 83 and 88 have no
// row, so an index into the table cannot stand in for a usage.
struct Position {
    int usage;
    // On the keypad rows, 84 to 99, both halves are the same, so Shift changes nothing there.
    UsKey key;
};

// Every position that types a character, in usage order.
constexpr std::
    array
        kUsKeys =
            {
                Position{4, {'a', 'A'}},    Position{5, {'b', 'B'}},   Position{6, {'c', 'C'}},
                Position{7, {'d', 'D'}},    Position{8, {'e', 'E'}},   Position{9, {'f', 'F'}},
                Position{10, {'g', 'G'}},   Position{11, {'h', 'H'}},  Position{12, {'i', 'I'}},
                Position{13, {'j', 'J'}},   Position{14, {'k', 'K'}},  Position{15, {'l', 'L'}},
                Position{16, {'m', 'M'}},   Position{17, {'n', 'N'}},  Position{18, {'o', 'O'}},
                Position{19, {'p', 'P'}},   Position{20, {'q', 'Q'}},  Position{21, {'r', 'R'}},
                Position{22, {'s', 'S'}},   Position{23, {'t', 'T'}},  Position{24, {'u', 'U'}},
                Position{25, {'v', 'V'}},   Position{26, {'w', 'W'}},  Position{27, {'x', 'X'}},
                Position{28, {'y', 'Y'}},   Position{29, {'z', 'Z'}},  Position{30, {'1', '!'}},
                Position{31, {'2', '@'}},   Position{32, {'3', '#'}},  Position{33, {'4', '$'}},
                Position{34, {'5', '%'}},   Position{35, {'6', '^'}},  Position{36, {'7', '&'}},
                Position{37, {'8', '*'}},   Position{38, {'9', '('}},  Position{39, {'0', ')'}},
                Position{44, {' ', ' '}},   Position{45, {'-', '_'}},  Position{46, {'=', '+'}},
                Position{47, {'[', '{'}},   Position{48, {']', '}'}},  Position{49, {'\\', '|'}},
                Position{50, {'\\', '|'}},  // beside Enter on ISO boards, where the US backslash sits
                Position{51, {';', ':'}},   Position{52, {'\'', '"'}}, Position{53, {'`', '~'}},
                Position{54, {',', '<'}},   Position{55, {'.', '>'}},  Position{56, {'/', '?'}},
                Position{84, {'/', '/'}},   Position{85, {'*', '*'}},  Position{86, {'-', '-'}},
                Position{87, {'+', '+'}},   Position{89, {'1', '1'}},  Position{90, {'2', '2'}},
                Position{91, {'3', '3'}},   Position{92, {'4', '4'}},  Position{93, {'5', '5'}},
                Position{94, {'6', '6'}},   Position{95, {'7', '7'}},  Position{96, {'8', '8'}},
                Position{97, {'9', '9'}},   Position{98, {'0', '0'}},  Position{99, {'.', '.'}},
                Position{100, {'\\', '|'}},  // between left Shift and Z on ISO boards
};

}  // namespace

// Usage 30 gives '1' and '!', while 89 on the keypad gives '1' for both. A usage in a gap, such as
// 40, or outside the table, negative ones included, runs through the loop and gives nullopt.
std::optional<UsKey> usKeyAt(int hidUsage) {
    for (const Position& p : kUsKeys) {
        if (p.usage == hidUsage) return p.key;
    }
    return std::nullopt;
}

}  // namespace zm
