#pragma once
// Saving a score into the high-score file with the carry rule: the new entry walks down the
// table, changing places with every stored entry it beats strictly, and the entry it displaced
// walks on; what is left at the end is appended while the table has fewer than ten entries.
#include <string>
#include <vector>

#include "scores/high_score_entry.h"

namespace zm {

struct Game;

// The carry rule on a table in memory. Returns whether any record changed.
bool carryIntoTable(std::vector<HighScoreEntry>& table, HighScoreEntry carried);

// Saves `enteredName` (1 to 10 characters) with the score of player game.state.currentPlayer,
// whom the table screen showed at `tablePosition` (1..10): rewrites that player's name field
// on the text screen, then the file. The save holds the table's lock from reading it to writing
// it (see locked_table.h). A table that does not change is not written at all; one that does is
// written whole beside the old file and put in its place in one step, or rewritten in place
// where that cannot be done.
void saveHighScore(Game& game, const std::string& enteredName, int tablePosition);

}  // namespace zm
