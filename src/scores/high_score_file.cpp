/*
 * Puts one player's named score on the screen and into the file. The entry built from the typed
 * name serves both, so the screen shows the same padded name that is stored.
 */
#include "scores/high_score_file.h"

#include <utility>

#include "game/game.h"
#include "scores/locked_table.h"

namespace zm {

namespace {

constexpr int kNameColumn = 22;
constexpr int kFirstTableRow = 5;
// Enough to blank the shaded cells left behind a short name, up to the score field.
constexpr int kBlanksAfterName = 16;

void rewriteNameField(TextScreen& text, const HighScoreEntry& padded, int tablePosition) {
    // Table position 1 is screen row 5, so position 3 is row 7.
    text.gotoXY(kNameColumn, tablePosition + kFirstTableRow - 1);
    text.write(padded.name());
    text.write(std::string(kBlanksAfterName, ' '));
    text.writeLine();
}

}  // namespace

bool carryIntoTable(std::vector<HighScoreEntry>& table, HighScoreEntry carried) {
    bool changed = false;
    for (HighScoreEntry& record : table) {
        // On a tie the stored entry keeps its place. Carrying 40 into 50, 30 swaps with the 30,
        // which is then appended: 50, 40, 30. With ten entries the last one carried is dropped.
        if (carried.score > record.score) {
            std::swap(carried, record);
            changed = true;
        }
    }
    if (table.size() < static_cast<size_t>(kTableSize)) {
        table.push_back(carried);
        changed = true;
    }
    return changed;
}

void saveHighScore(Game& game, const std::string& enteredName, int tablePosition) {
    LockedTable file(game.platform, game.highScoreFile);
    file.open();

    HighScoreEntry carried = HighScoreEntry::fromTypedName(enteredName, game.state.player().score);
    rewriteNameField(game.platform.text(), carried, tablePosition);

    std::vector<HighScoreEntry> table = file.readAll();
    if (carryIntoTable(table, carried)) file.store(table);
    file.close();
}

}  // namespace zm
