#include "gfx/ghost_pictures.h"

#include <array>
#include <cstddef>
#include <string_view>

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

// A whole ghost as one picture: the body's rows with the eye rows and the skirt rows taken
// from their own pictures. Its paints are those of the parts one after another, as the parts
// lie in rows one below the other.
constexpr size_t kGhostWidth = 21;
constexpr size_t kGhostRows = 19;
using GhostArt = std::array<char, kGhostRows*(kGhostWidth + 1) - 1>;  // the rows and the newlines between

constexpr GhostArt composed(const Picture& body, const Picture* eyes, const Picture& skirt) {
    GhostArt art{};
    size_t at = 0;
    for (size_t r = 0; r < kGhostRows; ++r) {
        std::string_view row = body.row(r);
        if (eyes && r >= kEyeRowsFirst && r < kEyeRowsFirst + kEyeRowsCount) row = eyes->row(r - kEyeRowsFirst);
        if (r >= kSkirtRowsFirst) row = skirt.row(r - kSkirtRowsFirst);
        if (row.size() != kGhostWidth) throw "every row of a ghost is 21 pixels wide";
        for (char c : row) art[at++] = c;
        if (r + 1 < kGhostRows) art[at++] = '\n';
    }
    return art;
}

constexpr GhostArt kUpA = composed(kNormalGhost, &kLookingUp, kSkirtFrameA);
constexpr GhostArt kUpB = composed(kNormalGhost, &kLookingUp, kSkirtFrameB);
constexpr GhostArt kDownA = composed(kNormalGhost, &kLookingDown, kSkirtFrameA);
constexpr GhostArt kDownB = composed(kNormalGhost, &kLookingDown, kSkirtFrameB);
constexpr GhostArt kRightA = composed(kNormalGhost, &kLookingRight, kSkirtFrameA);
constexpr GhostArt kRightB = composed(kNormalGhost, &kLookingRight, kSkirtFrameB);
constexpr GhostArt kLeftA = composed(kNormalGhost, &kLookingLeft, kSkirtFrameA);
constexpr GhostArt kLeftB = composed(kNormalGhost, &kLookingLeft, kSkirtFrameB);
constexpr GhostArt kFrightenedA = composed(kFrightenedGhost, nullptr, kSkirtFrameA);
constexpr GhostArt kFrightenedB = composed(kFrightenedGhost, nullptr, kSkirtFrameB);

constexpr Picture pictureOf(const GhostArt& art) { return Picture(std::string_view(art.data(), art.size())); }

// By look (in the order of GhostLook), then skirt frame.
constexpr Picture kNormalGhosts[4][2] = {{pictureOf(kUpA), pictureOf(kUpB)},
                                         {pictureOf(kDownA), pictureOf(kDownB)},
                                         {pictureOf(kRightA), pictureOf(kRightB)},
                                         {pictureOf(kLeftA), pictureOf(kLeftB)}};
constexpr Picture kFrightenedGhosts[2] = {pictureOf(kFrightenedA), pictureOf(kFrightenedB)};

size_t frameIndex(SkirtFrame skirt) { return skirt == SkirtFrame::b ? 1 : 0; }

}  // namespace

void drawNormalGhost(Screen& screen, int16_t x, int16_t y, uint8_t colour, GhostLook look, SkirtFrame skirt) {
    screen.setColour(colour);
    paintPicture(screen, kNormalGhosts[static_cast<size_t>(look)][frameIndex(skirt)], x - 10, y - 9);
}

void drawFrightenedGhost(Screen& screen, const ColourScheme& c, int16_t x, int16_t y, SkirtFrame skirt) {
    screen.setColour(c.colBlue);
    paintPicture(screen, kFrightenedGhosts[frameIndex(skirt)], x - 10, y - 9);
    // The mouth, black on the body; black stays current.
    screen.setColour(c.colBlack);
    paintPicture(screen, kFrightenedGhost, x - 10, y - 9, 'o');
}

void drawGhostEyes(Screen& screen, const ColourScheme& colours, int16_t x, int16_t y) {
    screen.setColour(colours.colWhite);
    paintPicture(screen, kGhostEyes, x - 9, y - 4);
}

}  // namespace zm
