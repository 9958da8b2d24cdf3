// Stand-in: replaced by the real implementation.
#include "shell/title_screen.h"
#include "game/game.h"

namespace zm {
void showTitleScreen(Game& g) {
    g.platform.text().clear();
    g.platform.text().write("ZORBLEMUNK (title page stand-in) - press c or m");
    do g.state.lastKey = g.platform.readKey(); while (g.state.lastKey != 'c' && g.state.lastKey != 'm');
    g.platform.text().gotoXY(3, 23);
}
}  // namespace zm
