#pragma once
// What an online guest may type into the host's game: player 2's steering keys in play, and
// player 2's name at the table while player 2 types it. Everything else (the title page, the
// start prompt, the speed, the sound, quitting, player 1's name) stays the host's.
#include "game/game.h"
#include "platform/online_link.h"

namespace zm {

bool guestMayType(const Game& game, const TypedKey& key);

}  // namespace zm
