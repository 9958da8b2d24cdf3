/*
 * Merges the stored records, in file order, with the two players, better score first, and draws
 * the result as a table of ten rows. A player gets the row just before the first stored entry they
 * beat, or a row after the last one if there is room. That row is kept for each player and later
 * decides who is asked for a name and where the editor works. The file is closed before any name
 * is typed, since each save opens and locks it for itself.
 */
#include "scores/high_score_screen.h"

#include <array>
#include <cstdint>
#include <string>

#include "game/game.h"
#include "scores/high_score_entry.h"
#include "scores/high_score_file.h"
#include "scores/line_editor.h"
#include "scores/record_file.h"

namespace zm {

namespace {

constexpr const char* kTitle = "                                  Top-Ten";
constexpr const char* kUnderline = "                                  -------";
constexpr const char* kHeadings = "                     Name                          Score";
constexpr const char* kRowIndent = "                 ";
constexpr const char* kStoredNameLead = ". ";
constexpr const char* kAfterStoredName = "               ";
// ". " then the shaded name field of ten light-shade blocks, then 15 spaces.
constexpr const char* kPlayerFieldLiteral = ". \xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0               ";
constexpr const char* kCongratulationsLead = "         Congratulations Player ";
constexpr const char* kCongratulationsTail = " that Score is in the top-ten";
constexpr const char* kPleaseEnter = "                           Please enter your name.";
constexpr int kMessageRow = 20;
constexpr int kBlankMessageWidth = 77;
constexpr int kFirstTableRow = 5;
constexpr int8_t kRowsShown = 10;
constexpr int16_t kMaxNameLength = kNameCapacity;
// The field starts after 17 spaces of indent, a two-digit rank and ". ", which fill columns 1 to
// 21.
constexpr uint8_t kNameColumn = 22;
constexpr uint8_t kEnterKey = 13;
constexpr uint8_t kLightShade = 176;

// One showing of the table. The row count and the positions start at 0 and are not reset, so each
// showing needs a new object.
class TableScreen {
public:
    explicit TableScreen(Game& game) : game_(game), text_(game.platform.text()) {
        const auto& players = game.state.players;
        // When both players beat the same stored entry, the better one must be placed first to
        // keep the rows in order. A tie puts player 1 first.
        placingOrder_ =
            players[1].score >= players[2].score ? std::array<uint8_t, 2>{1, 2} : std::array<uint8_t, 2>{2, 1};
    }

    void show() {
        text_.clear();
        text_.writeLine(kTitle);
        text_.writeLine(kUnderline);
        text_.writeLine(kHeadings);
        text_.writeLine();
        mergeStoredEntries();
        placeRemainingPlayers();
        takeNames();
        clearMessage();
    }

private:
    int32_t scoreOf(uint8_t player) const { return game_.state.players[player].score; }

    // The next row of the table. Past the shown rows the count stops, so a long file from
    // elsewhere cannot wrap it round into the shown rows again.
    bool nextRow() {
        if (rowNumber_ <= kRowsShown) ++rowNumber_;
        return rowNumber_ <= kRowsShown;
    }

    void placePlayer(uint8_t player) {
        if (nextRow()) {
            text_.write(kRowIndent);
            text_.writeNumber(rowNumber_, 2);
            // The shaded blocks are the empty field that editLine expects to find already drawn.
            text_.write(kPlayerFieldLiteral);
            text_.writeNumber(scoreOf(player), 10);
            text_.writeLine();
        }
        // Set even when no row was left: the position is then 11, which is not 0, so the player is
        // not tried again, and takeNames passes over it.
        tablePosition_[player] = rowNumber_;
    }

    void showStoredEntry(const HighScoreEntry& entry) {
        if (!nextRow()) return;
        text_.write(kRowIndent);
        text_.writeNumber(rowNumber_, 2);
        text_.write(kStoredNameLead);
        text_.write(entry.name());
        text_.write(kAfterStoredName);
        text_.writeNumber(entry.score, 10);
        text_.writeLine();
    }

    // A stored entry keeps its place against an equal score. With 500 and 300 stored and players
    // at 400 and 300, the rows are 500, the first player, the stored 300, and then the second
    // player from placeRemainingPlayers.
    void mergeStoredEntries() {
        RecordReader reader(game_.platform, game_.highScoreFile);
        if (!reader.open()) return;  // no file, or one we may not write: the players alone
        // Reads to the end of the file even once ten rows are full, so a record cut short further
        // down is still fatal.
        while (!reader.atEnd()) {
            HighScoreEntry entry = reader.read();
            for (uint8_t player : placingOrder_) {
                if (tablePosition_[player] == 0 && scoreOf(player) > entry.score) placePlayer(player);
            }
            showStoredEntry(entry);
        }
        reader.close();
    }

    // With nine rows shown and both players left, the better one takes row 10 and the other gets
    // position 11, so is not asked for a name.
    void placeRemainingPlayers() {
        if (rowNumber_ > kRowsShown) return;
        for (uint8_t player : placingOrder_) {
            if (tablePosition_[player] == 0) placePlayer(player);
        }
    }

    // Player 1 always types first, whatever the order of the rows.
    void takeNames() {
        GameState& s = game_.state;
        // The state field itself is the loop counter because saveHighScore takes the player from
        // it.
        for (s.currentPlayer = 1; s.currentPlayer <= 2; ++s.currentPlayer) {
            int position = tablePosition_[s.currentPlayer];
            // 0 is a player never tried because the count had already passed ten; 11 is one who
            // found no row.
            if (position < 1 || position > kRowsShown) continue;
            text_.gotoXY(1, kMessageRow);
            text_.write(kCongratulationsLead);
            text_.writeNumber(s.currentPlayer, 0);
            text_.writeLine(kCongratulationsTail);
            text_.writeLine(kPleaseEnter);
            // Set only while editLine runs, as guestMayType lets an online guest type for as long
            // as this is 2.
            game_.namingPlayer = s.currentPlayer;
            std::string enteredName =
                editLine(game_.platform, kMaxNameLength, kNameColumn,
                         static_cast<uint8_t>(position + kFirstTableRow - 1), kEnterKey, kLightShade);
            game_.namingPlayer = 0;
            // An empty name leaves the file as it was, though the player's row stays on the
            // screen.
            if (!enteredName.empty()) saveHighScore(game_, enteredName, position);
        }
    }

    void clearMessage() {
        text_.gotoXY(1, kMessageRow);
        for (int line = 0; line < 2; ++line) text_.writeLine(std::string(kBlankMessageWidth, ' '));
    }

    Game& game_;
    TextScreen& text_;
    std::array<uint8_t, 2> placingOrder_{};
    int8_t rowNumber_ = 0;
    std::array<int8_t, 3> tablePosition_{};  // [1..2]; 0 = not placed yet
};

}  // namespace

void showHighScores(Game& game) { TableScreen(game).show(); }

}  // namespace zm
