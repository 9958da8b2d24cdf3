#include "shell/title_screen.h"

#include <array>
#include <string_view>

#include "game/game.h"
#include "shell/calibration.h"

namespace zm {

namespace {

// The page as it appears, rows 1 to 24; each row is exactly 80 characters on screen.
constexpr std::array<std::string_view, 24> kTitlePage = {
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║                                  ZORBLEMUNK                                  ║",
    "║                                  ----------                                  ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                                              ║",
    "║                                                             q - Quit         ║",
    "║                                                             y - Sound Off    ║",
    "║                                                             - - Slow Down    ║",
    "║ ZORBLEMUNK saves the top ten                                + - Speed Up     ║",
    "║   Scores in a file called                                                    ║",
    "║   ZORBLEM.HIS in the root                               e           8        ║",
    "║          directory.                                   s─┼─f       4─┼─6      ║",
    "║                                                         c           2        ║",
    "║ Press C for Colour M for Mono...                                             ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
};

// The line-drawing characters of the page and their code page 437 bytes.
struct BoxChar {
    std::string_view utf8;
    uint8_t cp437;
};
constexpr std::array<BoxChar, 8> kBoxChars = {{
    {"═", 205},
    {"║", 186},
    {"╔", 201},
    {"╗", 187},
    {"╚", 200},
    {"╝", 188},
    {"─", 196},
    {"┼", 197},
}};

using PageRow = std::array<char, kTextColumns>;

// Turns one row of the art into its 80 screen bytes. Evaluated while compiling: a character
// outside the set above, or a row of the wrong width, stops the build.
constexpr PageRow toCodePage437(std::string_view row) {
    PageRow bytes{};
    size_t column = 0;
    while (!row.empty()) {
        if (column == bytes.size()) throw "title page row wider than the screen";
        if (static_cast<uint8_t>(row.front()) < 0x80) {
            bytes[column++] = row.front();
            row.remove_prefix(1);
            continue;
        }
        bool known = false;
        for (const BoxChar& box : kBoxChars) {
            if (row.starts_with(box.utf8)) {
                bytes[column++] = static_cast<char>(box.cp437);
                row.remove_prefix(box.utf8.size());
                known = true;
                break;
            }
        }
        if (!known) throw "title page character outside the line-drawing set";
    }
    if (column != bytes.size()) throw "title page row narrower than the screen";
    return bytes;
}

constexpr std::array<PageRow, kTitlePage.size()> kTitlePageBytes = [] {
    std::array<PageRow, kTitlePage.size()> rows{};
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = toCodePage437(kTitlePage[i]);
    return rows;
}();

// Row 16 names what the y key does next: "Off" while the sound is on.
constexpr int kSoundWordColumn = 73;
constexpr int kSoundWordRow = 16;
// The colour prompt, which the start prompt overwrites.
constexpr int kPromptColumn = 3;
constexpr int kPromptRow = 23;

}  // namespace

void showTitleScreen(Game& game) {
    TextScreen& text = game.platform.text();
    GameState& s = game.state;
    text.clear();
    // No line breaks: the 80th character of a row carries the cursor to the next one, and the
    // last row leaves it at column 1 of row 25.
    for (const PageRow& row : kTitlePageBytes) text.write(std::string_view(row.data(), row.size()));
    calibrateSpeed(game);
    for (;;) {
        s.lastKey = game.platform.readKey();
        if (s.lastKey == 'c' || s.lastKey == 'm') break;
        if (s.lastKey == 'y' || s.lastKey == 'Y') {
            s.soundOn = !s.soundOn;
            text.gotoXY(kSoundWordColumn, kSoundWordRow);
            text.write(s.soundOn ? "Off" : "On ");
            text.gotoXY(1, 25);
        }
    }
    text.gotoXY(kPromptColumn, kPromptRow);
}

}  // namespace zm
