#include "gfx/life_icons.h"

#include "gfx/picture.h"
#include "gfx/screen.h"

namespace zm {

namespace {

constexpr Picture kLifeIcon{R"(
.......#####....
.....########...
....#######.....
...######.......
...####.........
...######.......
....#######.....
.....########...
.......#####....
)"};

}  // namespace

// 43 p - 28 + 4 i (1.5 - p): player 1's icons grow rightward from column 17, player 2's
// leftward from column 56. 4 i (1.5 - p) is the whole number 2 i (3 - 2 p), so the integer
// form is exact at every index.
int lifeIconColumn(int player, int index) { return 43 * player - 28 + 2 * index * (3 - 2 * player); }

void drawLifeIcon(Screen& screen, uint8_t colour, int player, int index) {
    screen.setColour(colour);
    paintPicture(screen, kLifeIcon, 8 * lifeIconColumn(player, index), 0);
}

}  // namespace zm
