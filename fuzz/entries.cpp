/*
 * Turns raw fuzz bytes into runs of the high-score table, the script parser, the text screens and
 * play, and returns an empty string when a run kept its rules or a sentence naming the rule it
 * broke. Apart from the script parser, which takes the whole input as text, a run reads a few
 * header bytes for its set-up and feeds the rest to the game as keys. A key source hands those
 * keys to the SoakPlatform at key waits or at ticks. The game may leave by exception as well as by
 * returning, so the entries check the exit status along with the state left behind.
 */
#include "fuzz/entries.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "game/game_loop.h"
#include "game/level_setup.h"
#include "game/maze_grid.h"
#include "platform/script/script.h"
#include "scores/high_score_screen.h"
#include "scores/line_editor.h"
#include "shell/colours.h"
#include "shell/main_flow.h"
#include "shell/title_screen.h"
#include "soak/script_writer.h"
#include "soak/soak_platform.h"

namespace zm::fuzz {

namespace fs = std::filesystem;
using soak::Phase;
using soak::SoakPlatform;

namespace {

constexpr const char* kScoreFile = "Zorblem.His";
// In play input this byte ends a tick's keys, and the byte after it says how many further ticks
// pass without typing. As a plain key it cannot be typed there, but it can still be the code after
// a 0.
constexpr uint8_t kNextTicks = 0xFF;
// A mark and its count take two bytes and can cover 256 ticks, so ten such pairs would already
// pass this bound. Without it a short input could run for very long.
constexpr int kMostTicks = 2500;

// One directory for the whole process, emptied before every input.
void enterScratchDirectory() {
    // Made once, on the first call. mkdtemp writes the chosen name over the X's, so it needs a
    // writable copy with its own closing NUL.
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "zm-fuzz-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a scratch directory");
        return fs::path(name.data());
    }();
    // The score file is opened by a bare name, so the working directory must be this one. Emptying
    // it keeps one input's files from changing the result of the next.
    fs::current_path(dir);
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
}

// A file that cannot be opened reads as empty, so callers test for existence where the difference
// matters.
std::vector<uint8_t> readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keys from the input, one at a time: a byte, or 0 and a code for an extended key.
class ByteKeys {
public:
    ByteKeys(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    // Neither peek() nor take() checks the end; the caller must have seen empty() return false.
    uint8_t peek() const { return data_[at_]; }
    uint8_t take() { return data_[at_++]; }
    // The next key, or false when the input is used up.
    bool next(TypedKey& key) {
        if (empty()) return false;
        uint8_t b = take();
        if (b != 0) {
            key = {b, 0};
            return true;
        }
        // A 0 as the last byte is used up without giving a key, so loops that run until empty()
        // still end.
        if (empty()) return false;
        key = {0, take()};
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Every key wait takes as many keys as the type-ahead buffer holds.
class WaitSource : public soak::KeySource {
public:
    // The copy of ByteKeys holds a pointer to the input and not the bytes, so the input must
    // outlive this source.
    explicit WaitSource(ByteKeys keys) : keys_(keys) {}
    void onTick(SoakPlatform&, const GameState&) override {}
    void onKeyWait(SoakPlatform& platform, Phase) override {
        std::vector<TypedKey> batch;
        // The size test has to stand before next(), which uses up bytes: the other way round, a
        // key read for a full batch would be lost.
        TypedKey key;
        while (batch.size() < KeyBuffer::kCapacity && keys_.next(key)) batch.push_back(key);
        platform.type(batch);
    }

private:
    ByteKeys keys_;
};

// In play: the keys up to the next tick mark arrive at the start of a tick.
struct EndOfInput {};

// Leaves the game from inside a tick by throwing EndOfInput, since a game whose keys have run out
// need not reach its end by itself.
class TickSource : public soak::KeySource {
public:
    explicit TickSource(ByteKeys keys) : keys_(keys) {}
    void onTick(SoakPlatform& platform, const GameState&) override {
        if (++ticks_ > kMostTicks) throw EndOfInput{};
        // Waiting comes before the test for used-up input, so a mark at the very end still plays
        // its ticks. For the bytes 'e', 0xFF, 3, 's', tick 1 types e, ticks 2 to 4 type nothing,
        // tick 5 types s and tick 6 ends the run.
        if (waitTicks_ > 0) {
            --waitTicks_;
            return;
        }
        if (keys_.empty()) throw EndOfInput{};
        std::vector<TypedKey> batch;
        while (!keys_.empty() && batch.size() < KeyBuffer::kCapacity) {
            if (keys_.peek() == kNextTicks) {
                keys_.take();
                // A mark with no count after it counts as 0, which puts the next keys on the very
                // next tick.
                waitTicks_ = keys_.empty() ? 0 : keys_.take();
                break;
            }
            TypedKey key;
            if (keys_.next(key)) batch.push_back(key);
        }
        platform.type(batch);
    }
    // Bytes are handed out at ticks alone, so a key wait uses up none of them.
    void onKeyWait(SoakPlatform&, Phase) override {}

private:
    ByteKeys keys_;
    int ticks_ = 0;
    int waitTicks_ = 0;
};

// Low byte first, from four bytes the caller has checked for. The shifts are done unsigned so that
// the top byte never shifts into a sign bit: FE FF FF FF gives -2.
int32_t readInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Names the first entry that is not the score file, such as a working file that a save did not
// remove; the score file itself may be there or not.
std::string leftovers() {
    for (const auto& entry : fs::directory_iterator(".")) {
        if (entry.path().filename() != kScoreFile) return "left behind: " + entry.path().filename().string();
    }
    return {};
}

// Counts every dot but the `keep` nearest to the players' start column as eaten.
void eatAllBut(GameState& s, int keep) {
    // The distance is columns plus rows from column 29, row 14: a dot at column 31, row 12 has
    // distance 4. Ties sort by column, then row, so the same input leaves the same dots.
    std::vector<std::pair<int, std::pair<int, int>>> dots;
    for (int col = 0; col < kGridColumns; ++col) {
        for (int row = 0; row <= 28; ++row) {
            if (s.grid.isDot(col, row)) dots.push_back({std::abs(col - 29) + std::abs(row - 14), {col, row}});
        }
    }
    std::sort(dots.begin(), dots.end());
    // With `keep` at or above the number of dots nothing is eaten. The grid and dotsEaten change
    // together, so the count still agrees with the dots left.
    for (size_t i = static_cast<size_t>(keep); i < dots.size(); ++i) {
        s.grid.at(dots[i].second.first, dots[i].second.second) = cellOpen;
        ++s.dotsEaten;
    }
}

}  // namespace

// Bytes 0 to 7 are the two scores. Byte 8 has "no file" in its top bit and the number of key bytes
// in the rest, cut to what is there; what follows the keys is the old file. With 30 bytes and byte
// 8 at 5, the keys are bytes 9 to 13 and the file has 16 bytes, one whole record of 15 and a
// piece.
std::string highScores(const uint8_t* data, size_t size) {
    if (size < 9) return {};
    enterScratchDirectory();
    const int32_t score1 = readInt32(data), score2 = readInt32(data + 4);
    const bool noFile = (data[8] & 0x80) != 0;
    const size_t keyBytes = std::min<size_t>(data[8] & 0x7F, size - 9);
    const std::vector<uint8_t> before =
        noFile ? std::vector<uint8_t>() : std::vector<uint8_t>(data + 9 + keyBytes, data + size);
    // An empty `before` still makes a file, a different case from no file at all. The temporary
    // stream closes at the end of the statement, so the bytes are on disk before the game reads
    // them.
    if (!noFile)
        std::ofstream(kScoreFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(before.data()), static_cast<std::streamsize>(before.size()));

    WaitSource keys(ByteKeys(data + 9, keyBytes));
    SoakPlatform platform(keys);
    auto game = std::make_unique<Game>(platform);
    game->highScoreFile = kScoreFile;
    game->state.players[1].score = score1;
    game->state.players[2].score = score2;
    // Stays -1 when showHighScores returns normally instead of throwing ProgramExit.
    int status = -1;
    try {
        showHighScores(*game);
        if (platform.text().cursorRow() != 22 || platform.text().cursorColumn() != 1) {
            return "the table screen ends away from column 1 of row 22";
        }
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    if (status != -1 && status != SoakPlatform::kKeysUsedUp && status != 100) {
        return "the table screen ended with status " + std::to_string(status);
    }
    if (std::string e = leftovers(); !e.empty()) return e;
    const bool exists = fs::exists(kScoreFile);
    if (status == 100) {
        // A record cut short stops the program before anything is written.
        if (!exists || readFile(kScoreFile) != before) return "a file cut short was changed";
        if (before.size() % 15 == 0) return "a file of whole records was read as cut short";
        return {};
    }
    // Here the game did not stop with status 100, so a file with a broken last record should not
    // have got this far.
    if (!noFile && before.size() % 15 != 0) return "a file cut short was read to its end";
    if (exists) {
        // With no file at the start `before` is empty, so the same tests cover a file newly made.
        // Two players can add a record each: 45 bytes may grow to 75 at most.
        std::vector<uint8_t> after = readFile(kScoreFile);
        if (after != before && after.size() % 15 != 0)
            return "a save left a file of " + std::to_string(after.size()) + " bytes";
        if (after.size() < before.size()) return "a save lost records";
        if (after.size() > before.size() + 2 * 15) return "a save added more than two records";
    } else if (!noFile) {
        return "the high-score file is gone";
    }
    return {};
}

// A refused text is a good result as long as the message starts with the name given to
// parseScript. An accepted one must have its events in order and its keys must survive being
// written and read again.
std::string script(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Script parsed;
    try {
        parsed = parseScript(text, "fuzz");
    } catch (const ScriptError& e) {
        if (std::string_view(e.what()).substr(0, 5) != "fuzz:")
            return std::string("a message without its place: ") + e.what();
        return {};
    }
    int64_t last = 0;
    int lastLine = 0;
    for (const ScriptEvent& e : parsed.events) {
        if (e.ms < last) return "times go backwards";
        if (e.line <= lastLine) return "lines out of order";
        last = e.ms;
        lastLine = e.line;
        if (e.action == ScriptEvent::Action::keys) {
            if (e.keys.empty()) return "a keys event without keys";
            // A NUL in the text reads as the extended key of code 0, which has no spelling.
            std::string spelled;
            bool spellable = true;
            for (const TypedKey& k : e.keys) spellable = spellable && soak::appendKey(spelled, k);
            if (!spellable) continue;
            // Time 0 makes the line start with "0 keys ", the seven characters dropped here, since
            // parseKeys takes the keys alone.
            std::vector<TypedKey> again = parseKeys(soak::keysLine(0, e.keys).substr(7));
            if (again != e.keys) return "keys do not read back as they were written";
        } else if (e.action == ScriptEvent::Action::clock || e.action == ScriptEvent::Action::quit) {
            continue;  // a recording's lines: no file
        } else if (e.file.empty() || e.file.front() == ' ' || e.file.back() == ' ') {
            return "a file name with blanks around it";
        }
    }
    return {};
}

std::string textScreens(const uint8_t* data, size_t size) {
    if (size < 3) return {};
    // 0 runs the title page and then the start prompt, 1 the prompt alone, 2 the line editor;
    // bytes 1 and 2 matter to the editor only.
    const int screen = data[0] % 3;
    WaitSource keys(ByteKeys(data + 3, size - 3));
    SoakPlatform platform(keys);
    auto game = std::make_unique<Game>(platform);
    GameState& s = game->state;
    TextScreen& text = platform.text();
    try {
        if (screen == 0) {
            showTitleScreen(*game);
            if (s.lastKey != 'c' && s.lastKey != 'm') return "the title page ended on another key";
            if (text.cursorColumn() != 3 || text.cursorRow() != 23) return "the title page left the cursor elsewhere";
            waitForStart(*game);
            if (s.lastKey != ' ') return "the prompt ended on another key";
        } else if (screen == 1) {
            waitForStart(*game);
            if (s.lastKey != ' ') return "the prompt ended on another key";
        } else {
            // Lengths run from 1 to 10 and rows from 5 to 14: bytes 23 and 37 give length 4 on row
            // 12.
            const int16_t maxLength = static_cast<int16_t>(1 + data[1] % 10);
            const uint8_t row = static_cast<uint8_t>(5 + data[2] % 10);
            text.gotoXY(22, row);
            for (int i = 0; i < 10; ++i) text.write(uint8_t{176});
            // Copies of the rows as they stand before editing, to compare with the live screen
            // afterwards.
            std::vector<std::string> rows;
            for (int r = 1; r <= kTextRows; ++r) rows.emplace_back(text.rowBytes(r));
            std::string name = editLine(platform, maxLength, 22, row, 13, 176);
            if (name.size() > static_cast<size_t>(maxLength)) return "a name longer than its field";
            for (char c : name) {
                // The cast matters where char is signed: a letter above 127 would otherwise be
                // negative and pass for a control key.
                if (static_cast<uint8_t>(c) < 32 || static_cast<uint8_t>(c) == 255) return "a control key in the name";
            }
            for (int r = 1; r <= kTextRows; ++r) {
                std::string_view now = text.rowBytes(r);
                const std::string& was = rows[static_cast<size_t>(r - 1)];
                // The ten field columns 22 to 31 are indexes 21 to 30. On the editor's row the
                // text on both sides of them must be unchanged, on other rows the whole line.
                bool same = r == row ? now.substr(0, 21) == std::string_view(was).substr(0, 21) &&
                                           now.substr(31) == std::string_view(was).substr(31)
                                     : now == was;
                if (!same) return "the editor wrote outside its field (row " + std::to_string(r) + ")";
            }
            if (std::string_view(text.rowBytes(row)).substr(21, name.size()) != name)
                return "the field does not show the name";
        }
    } catch (const ProgramExit& exit) {
        // Status 0 is the player quitting at a prompt. From the editor it falls through to the
        // test below, which accepts kKeysUsedUp alone.
        if (exit.status == 0 && screen != 2) {
            if (s.lastKey != 'q' && s.lastKey != 'Q') return "the prompt quit on another key";
            if (platform.inGraphicsMode()) return "quit in graphics mode";
            return {};
        }
        if (exit.status != SoakPlatform::kKeysUsedUp) return "ended with status " + std::to_string(exit.status);
    }
    return {};
}

std::string play(const uint8_t* data, size_t size) {
    if (size < 6) return {};
    TickSource keys(ByteKeys(data + 6, size - 6));
    SoakPlatform platform(keys);
    auto game = std::make_unique<Game>(platform);
    GameState& s = game->state;
    // Stands for the key the title page leaves in lastKey, and is set before setupColours as in
    // the game's own order.
    s.lastKey = (data[0] & 1) ? 'm' : 'c';
    s.soundOn = (data[0] & 2) != 0;
    setupColours(*game);
    initMazeGrid(*game);
    resetGame(*game);
    // These follow resetGame so that the reset cannot replace them. Player 1 gets 1 to 3 lives and
    // player 2 gets 0 to 3, so at least one of them can play.
    s.level = static_cast<uint16_t>(data[1] % 40);
    s.gameSpeed = static_cast<uint8_t>(data[2] % 101);
    s.players[1].lives = static_cast<int8_t>(1 + data[3] % 3);
    s.players[2].lives = static_cast<int8_t>(data[4] % 4);
    platform.attach(*game);
    try {
        // Has to run before eatAllBut, which works on the dots then in the grid. A last header
        // byte below 128 leaves the level whole; 200 keeps 1 + 200 % 32 = 9 dots.
        setupLevel(*game);
        // The level as if most of it were eaten already, far from the players first, so that
        // level ends come within reach.
        if (int keep = data[5] < 128 ? 0 : 1 + data[5] % 32; keep > 0) eatAllBut(s, keep);
        runGame(*game);
    } catch (const EndOfInput&) {
        return {};
    } catch (const soak::SoakFailure& failure) {
        return failure.what();
    } catch (const ProgramExit& exit) {
        if (exit.status != 0) return "play ended with status " + std::to_string(exit.status);
        if (platform.inGraphicsMode()) return "quit in graphics mode";
        return {};
    }
    // Reached when runGame returns by itself; a run cut off by EndOfInput has returned above, as
    // its game may stand at any point.
    if (!s.gameOver) return "the game ended without game over";
    if (s.players[1].lives != 0 || s.players[2].lives != 0) return "game over with lives left";
    return {};
}

}  // namespace zm::fuzz
