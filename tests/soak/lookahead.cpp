/*
 * Types the chosen keys into the copied game, then runs one tick.
 */
#include "soak/lookahead.h"

#include "game/game_loop.h"

namespace zm::soak {

bool Lookahead::tick(const std::vector<uint8_t>& keys) {
    for (uint8_t key : keys) platform_.type(key);
    runTick(game_);
    return !game_.state.gameOver;
}

}  // namespace zm::soak
