// Stand-in: replaced by the real implementation.
#include "gfx/player_pictures.h"
#include "game/game.h"

namespace zm {
void drawPlayerPicture(Game&, PlayerPicture) {}
}  // namespace zm
