#include "gfx/ghost_pictures.h"

#include "gfx/colour_scheme.h"
#include "gfx/picture.h"
#include "gfx/screen.h"

namespace zm {

namespace {

// The normal body, looking right with skirtFrameA. Its eye rows and skirt rows are swapped
// for the ones below; the other rows are the same in every normal picture.
constexpr Picture kNormalGhost{R"(
.......#######.......
....#############....
...###############...
..#################..
.###################.
.###################.
####.....###.....####
####..######..#######
####..######..#######
####.....###.....####
#####################
#####################
#####################
#####################
#####################
#####################
#####################
#####...#####...#####
.###.....###.....###.
)"};
constexpr size_t kEyeRowsFirst = 6;
constexpr size_t kEyeRowsCount = 4;
constexpr size_t kSkirtRowsFirst = 17;

// Open sockets are left unpainted; the pupils are in the body colour.
constexpr Picture kLookingUp{R"(
####.###.###.###.####
####.###.###.###.####
####.....###.....####
####.....###.....####
)"};

constexpr Picture kLookingDown{R"(
####.....###.....####
####.....###.....####
####.###.###.###.####
####.###.###.###.####
)"};

constexpr Picture kLookingRight{R"(
####.....###.....####
####..######..#######
####..######..#######
####.....###.....####
)"};

constexpr Picture kLookingLeft{R"(
####.....###.....####
#######..######..####
#######..######..####
####.....###.....####
)"};

// Frame A stands on cell column centres, frame B half-way between, so the skirt waves
// only while a ghost moves sideways.
constexpr Picture kSkirtFrameA{R"(
#####...#####...#####
.###.....###.....###.
)"};

constexpr Picture kSkirtFrameB{R"(
#...#####...#####...#
.....###.....###.....
)"};

// The frightened body with skirtFrameA; 'o' is its mouth, painted black over the body.
constexpr Picture kFrightenedGhost{R"(
.......#######.......
....#############....
...###############...
..#################..
.###################.
.###################.
####.###.###.###.####
#####.#.#####.#.#####
#####.#.#####.#.#####
####.###.###.###.####
#####################
#####################
#####ooo#####ooo#####
####o###o###o###o####
###o#####ooo#####o###
#####################
#####################
#####...#####...#####
.###.....###.....###.
)"};

constexpr Picture kGhostEyes{R"(
.######.....######.
##....##...##....##
##....##...##....##
##....##...##....##
##....##...##....##
.######.....######.
)"};

const Picture& eyesFor(GhostLook look) {
    switch (look) {
        case GhostLook::up: return kLookingUp;
        case GhostLook::down: return kLookingDown;
        case GhostLook::left: return kLookingLeft;
        case GhostLook::right: break;
    }
    return kLookingRight;
}

const Picture& skirtFor(SkirtFrame skirt) { return skirt == SkirtFrame::b ? kSkirtFrameB : kSkirtFrameA; }

// Paints a body picture's rows above the skirt, then the chosen skirt, all in the current colour.
void paintBody(Screen& screen, const Picture& body, int left, int top, SkirtFrame skirt, char ink) {
    paintPicture(screen, body.rows(0, kSkirtRowsFirst), left, top, ink);
    paintPicture(screen, skirtFor(skirt), left, top + static_cast<int>(kSkirtRowsFirst), ink);
}

}  // namespace

void drawNormalGhost(Screen& screen, int16_t x, int16_t y, uint8_t colour, GhostLook look, SkirtFrame skirt) {
    const int left = x - 10;
    const int top = y - 9;
    screen.setColour(colour);
    paintPicture(screen, kNormalGhost.rows(0, kEyeRowsFirst), left, top);
    paintPicture(screen, eyesFor(look), left, top + static_cast<int>(kEyeRowsFirst));
    const size_t belowEyes = kEyeRowsFirst + kEyeRowsCount;
    paintPicture(screen, kNormalGhost.rows(belowEyes, kSkirtRowsFirst - belowEyes), left,
                 top + static_cast<int>(belowEyes));
    paintPicture(screen, skirtFor(skirt), left, top + static_cast<int>(kSkirtRowsFirst));
}

void drawFrightenedGhost(Screen& screen, const ColourScheme& c, int16_t x, int16_t y, SkirtFrame skirt) {
    screen.setColour(c.colBlue);
    paintBody(screen, kFrightenedGhost, x - 10, y - 9, skirt, '#');
    // The mouth, black on the body; black stays current.
    screen.setColour(c.colBlack);
    paintPicture(screen, kFrightenedGhost, x - 10, y - 9, 'o');
}

void drawGhostEyes(Screen& screen, const ColourScheme& colours, int16_t x, int16_t y) {
    screen.setColour(colours.colWhite);
    paintPicture(screen, kGhostEyes, x - 9, y - 4);
}

}  // namespace zm
