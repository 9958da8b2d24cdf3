// Stand-in: replaced by the real implementation.
#include "scores/high_score_screen.h"
#include "game/game.h"

namespace zm {
void showHighScores(Game& g) { g.platform.text().clear(); g.platform.text().gotoXY(1, 22); }
}  // namespace zm
