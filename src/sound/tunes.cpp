// Stand-in: replaced by the real implementation.
#include "sound/tunes.h"
#include "game/game.h"

namespace zm {
uint16_t noteFrequency(Game&, uint8_t) { return 0; }
void playLevelStartTune(Game& g) { g.platform.delay(160 * g.state.gameSpeed); }
void playGameOverTune(Game& g) { g.platform.delay(126 * g.state.gameSpeed); }
}  // namespace zm
