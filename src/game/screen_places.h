#pragma once
// Where the game puts its words and numbers on the game screen: the character columns of the
// scores' band at the top, and the row of labels below the maze.
#include <cstdint>

namespace zm {

inline constexpr int kPlayer1LabelColumn = 1;
inline constexpr int kPlayer2LabelColumn = 67;
inline constexpr int kPlayer1NumberColumn = 7;
inline constexpr int kPlayer2NumberColumn = 73;
inline constexpr int kHiScoreColumn = 36;
// The first column of a player's seven score digits: 9 for player 1, 59 for player 2.
constexpr int scoreColumn(int player) { return 50 * player - 41; }

// The labels below the maze: their columns, and the y of the blocks erased under them.
inline constexpr int kReadyLabelColumn = 31;
inline constexpr int kGameOverLabelColumn = 30;
inline constexpr int16_t kLabelRowY = 288;

}  // namespace zm
