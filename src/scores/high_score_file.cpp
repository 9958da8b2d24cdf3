#include "scores/high_score_file.h"

#include <cerrno>
#include <utility>

#include "game/game.h"
#include "scores/record_file.h"

namespace zm {

namespace {

constexpr int kNameColumn = 22;
constexpr int kFirstTableRow = 5;
// Enough to blank the shaded cells left behind a short name, up to the score field.
constexpr int kBlanksAfterName = 16;

void rewriteNameField(TextScreen& text, const HighScoreEntry& padded, int tablePosition) {
    text.gotoXY(kNameColumn, tablePosition + kFirstTableRow - 1);
    text.write(padded.name());
    text.write(std::string(kBlanksAfterName, ' '));
    text.writeLine();
}

}  // namespace

bool carryIntoTable(std::vector<HighScoreEntry>& table, HighScoreEntry carried) {
    bool changed = false;
    for (HighScoreEntry& record : table) {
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
    Platform& platform = game.platform;
    RecordReader reader(platform, game.highScoreFile);
    TableWriter writer(platform, game.highScoreFile);
    bool opened = reader.open();
    if (!opened) {
        // Only a missing file is created. One that is there but cannot be opened for writing
        // cannot be created either, and is left exactly as it is.
        if (reader.openError() != ENOENT)
            platform.fatalError(reader.openError(), "cannot create " + game.highScoreFile);
        writer.create();
    }

    HighScoreEntry carried = HighScoreEntry::fromTypedName(enteredName, game.state.player().score);
    rewriteNameField(platform.text(), carried, tablePosition);

    std::vector<HighScoreEntry> table;
    if (opened) {
        while (!reader.atEnd()) table.push_back(reader.read());
        reader.close();
    }
    if (!carryIntoTable(table, carried)) return;

    if (!writer.created()) writer.create();
    for (const HighScoreEntry& entry : table) writer.write(entry);
    writer.commit();
}

}  // namespace zm
