/*
 * Compares ghost drawings with text art, pixel by pixel over the whole screen, so paint outside
 * the figure fails as well. Each test draws on a grey Canvas, lays the same art into an Expected
 * screen and compares the two. The tests also fix where a figure sits around its x and y, and
 * which colour is current afterwards.
 */
#include "gfx/ghost_pictures.h"

#include <gtest/gtest.h>

#include "canvas.h"

namespace zm::testing {
namespace {

// The body is 21 pixels wide and 19 high, with the ghost's x and y at column 10 and row 9. A full
// stop is a pixel the drawing must leave alone, so the background shows through the eyes.
constexpr std::string_view kLeftLookingSkirtB = R"(
.......#######.......
....#############....
...###############...
..#################..
.###################.
.###################.
####.....###.....####
#######..######..####
#######..######..####
####.....###.....####
#####################
#####################
#####################
#####################
#####################
#####################
#####################
#...#####...#####...#
.....###.....###.....)";

constexpr std::string_view kUpLookingSkirtA = R"(
.......#######.......
....#############....
...###############...
..#################..
.###################.
.###################.
####.###.###.###.####
####.###.###.###.####
####.....###.....####
####.....###.....####
#####################
#####################
#####################
#####################
#####################
#####################
#####################
#####...#####...#####
.###.....###.....###.)";

// The o pixels of the mouth are painted black, unlike the eye holes, which are not painted at all.
constexpr std::string_view kFrightenedSkirtB = R"(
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
#...#####...#####...#
.....###.....###.....)";

// The eyes alone have a smaller box, 19 by 6 pixels.
constexpr std::string_view kEyes = R"(
.######.....######.
##....##...##....##
##....##...##....##
##....##...##....##
##....##...##....##
.######.....######.)";

// Bodies stand at x - 10 .. x + 10 on both alignments; rows 350..353 of a ghost at the
// bottom edge simply do not show.
TEST(GhostPictures, NormalBodyIsComposedOfItsLookAndSkirt) {
    // 252 lies 4 pixels past a multiple of 8 and 256 on one; players and ghosts moving in steps of
    // 4 meet both.
    for (int x : {252, 256}) {
        Canvas c;
        drawNormalGhost(c.game.screen, static_cast<int16_t>(x), 100, 5, GhostLook::left, SkirtFrame::b);
        drawNormalGhost(c.game.screen, static_cast<int16_t>(x), 344, 9, GhostLook::up, SkirtFrame::a);
        Expected want;
        want.art(x - 10, 91, kLeftLookingSkirtB, {{'#', 5}});
        want.art(x - 10, 335, kUpLookingSkirtA, {{'#', 9}});
        EXPECT_TRUE(sameScreen(c.fb(), want)) << "x " << x;
        EXPECT_EQ(c.game.screen.colour(), 9);
    }
}

TEST(GhostPictures, FrightenedBodyIsBlueWithABlackMouthAndLeavesBlackCurrent) {
    Canvas c;
    drawFrightenedGhost(c.game.screen, c.game.state.colours, 120, 60, SkirtFrame::b);
    Expected want;
    want.art(110, 51, kFrightenedSkirtB, {{'#', 1}, {'o', 0}});
    EXPECT_TRUE(sameScreen(c.fb(), want));
    // A caller must set its own colour again before it draws anything in the current one.
    EXPECT_EQ(c.game.screen.colour(), 0);
}

TEST(GhostPictures, FrightenedDetailsStayVisibleInMono) {
    Canvas c('m');
    drawFrightenedGhost(c.game.screen, c.game.state.colours, 120, 60, SkirtFrame::a);
    // The art starts at (110, 51), so this is column 5 of row 12, an o. One row down, the same
    // column is body.
    EXPECT_EQ(c.at(115, 63), 0);   // the mouth
    EXPECT_EQ(c.at(115, 64), 15);  // body below it
}

TEST(GhostPictures, EyesAreWhiteAndPlacedNineLeftFourUp) {
    Canvas c;
    // A colour other than white shows that the eyes do not rely on the current one.
    c.game.screen.setColour(3);
    drawGhostEyes(c.game.screen, c.game.state.colours, 180, 180);
    Expected want;
    want.art(171, 176, kEyes, {{'#', 15}});
    EXPECT_TRUE(sameScreen(c.fb(), want));
}

}  // namespace
}  // namespace zm::testing
