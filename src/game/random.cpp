/*
 * A linear congruential step on GameState's seed, so an added call shifts later draws.
 */
#include "game/random.h"

#include "game/game_state.h"

namespace zm {

uint16_t randomBelow(GameState& state, uint16_t n) {
    state.randSeed = state.randSeed * 134775813u + 1u;
    if (n == 0) return 0;
    return static_cast<uint16_t>((state.randSeed >> 16) % n);
}

}  // namespace zm
