/*
 * Renders a ghost through drawGhost on one canvas and compares the screen with a second canvas on
 * which the expected picture is drawn directly. The first four tests describe the ghost as a Pose
 * and pass it to drawsAs with a closure that draws the expected result. drawsAs makes both
 * canvases afresh, so nothing carries over between checks. The last three tests keep their own
 * canvas, because they also need the maze grid, the slot's values after the call or a second call.
 */
#include "game/ghost_drawing.h"

#include <functional>
#include <gtest/gtest.h>

#include "game/dots.h"
#include "game/ghost_states.h"
#include "game/maze_grid.h"
#include "gfx/canvas.h"
#include "gfx/ghost_pictures.h"

namespace zm::testing {
namespace {

struct Pose {
    uint8_t state;
    int16_t x, y;
    int8_t dx, dy, step;
};

// The result refers to the live slot inside c, not to a copy, so callers can read what drawGhost
// changed, but only while c exists.
GhostSlot& placeGhost(Canvas& c, const Pose& p) {
    c.game.state.currentGhost = 2;
    GhostSlot& g = c.game.state.ghost();
    g.state = p.state;
    g.x = p.x;
    g.y = p.y;
    g.dx = p.dx;
    g.dy = p.dy;
    g.step = p.step;
    return g;
}

// drawGhost for the pose, against the picture drawn straight.
::testing::AssertionResult drawsAs(const Pose& p, const std::function<void(Game&)>& picture, int32_t tick = 0) {
    Canvas got;
    got.game.state.tickCounter = tick;
    placeGhost(got, p);
    drawGhost(got.game);
    Canvas want;
    picture(want.game);
    return sameScreen(got.fb(), Expected(want.fb()));
}

// Captures the arguments by value, since the closure runs after this call has returned. The colour
// is read from the Game passed in later; red is what slot 2, filled by placeGhost, must come out
// as.
auto normal(int16_t x, int16_t y, GhostLook look, SkirtFrame skirt) {
    return [=](Game& g) { drawNormalGhost(g.screen, x, y, g.state.colours.colRed, look, skirt); };
}
auto frightened(int16_t x, int16_t y, SkirtFrame skirt) {
    return [=](Game& g) { drawFrightenedGhost(g.screen, g.state.colours, x, y, skirt); };
}

// Frame b needs both a sideways direction and an odd step: steps 1 and -1 give b, 0 and -2 give a,
// and a vertical step of 1 stays on a.
TEST(GhostDrawing, NormalGhostsLookTheWayTheyMoveAndWaveOnlySideways) {
    using L = GhostLook;
    using S = SkirtFrame;
    for (uint8_t state : {kGhostChasing, kGhostScattering, kGhostInHouse, kGhostLeaving}) {
        EXPECT_TRUE(drawsAs({state, 260, 180, 1, 0, 0}, normal(260, 180, L::right, S::a))) << int(state);
        EXPECT_TRUE(drawsAs({state, 264, 180, 1, 0, 1}, normal(264, 180, L::right, S::b))) << int(state);
        EXPECT_TRUE(drawsAs({state, 256, 180, -1, 0, -1}, normal(256, 180, L::left, S::b))) << int(state);
        EXPECT_TRUE(drawsAs({state, 252, 180, -1, 0, -2}, normal(252, 180, L::left, S::a))) << int(state);
        EXPECT_TRUE(drawsAs({state, 260, 183, 0, 1, 1}, normal(260, 183, L::down, S::a))) << int(state);
        EXPECT_TRUE(drawsAs({state, 260, 177, 0, -1, -1}, normal(260, 177, L::up, S::a))) << int(state);
        // Standing still, as after a reversal on a cell centre.
        EXPECT_TRUE(drawsAs({state, 260, 180, 0, 0, 0}, normal(260, 180, L::up, S::a))) << int(state);
    }
}

TEST(GhostDrawing, FrightenedSkirtWavesOnlyOnOddSidewaysSteps) {
    for (uint8_t state : {kGhostFrightened, kGhostInHouseFrightened, kGhostLeavingFrightened}) {
        EXPECT_TRUE(drawsAs({state, 264, 180, 1, 0, 1}, frightened(264, 180, SkirtFrame::b))) << int(state);
        EXPECT_TRUE(drawsAs({state, 260, 180, -1, 0, -2}, frightened(260, 180, SkirtFrame::a))) << int(state);
        EXPECT_TRUE(drawsAs({state, 260, 183, 0, 1, 1}, frightened(260, 183, SkirtFrame::a))) << int(state);
    }
}

TEST(GhostDrawing, EyesLookTheSameEveryWay) {
    auto eyes = [](Game& g) { drawGhostEyes(g.screen, g.state.colours, 180, 180); };
    for (uint8_t state : {kGhostEyes, kGhostEyesEntering}) {
        EXPECT_TRUE(drawsAs({state, 180, 180, 1, 0, 0}, eyes));
        EXPECT_TRUE(drawsAs({state, 180, 180, 0, -1, 0}, eyes));
        EXPECT_TRUE(drawsAs({state, 180, 180, 0, 0, 0}, eyes));
    }
}

// The count modulo 16 decides: 11 to 15 show the ghost, 0 to 10 hide it. Both ends of each range
// are tried, so 59 and 63 show it while 48 and 58 do not.
TEST(GhostDrawing, FlashingGhostShowsFiveTicksOfSixteen) {
    for (uint8_t state : {kGhostFlashing, kGhostInHouseFlashing, kGhostLeavingFlashing}) {
        for (int32_t tick : {16 * 3 + 11, 16 * 3 + 15}) {
            EXPECT_TRUE(drawsAs({state, 264, 180, 1, 0, 1}, frightened(264, 180, SkirtFrame::b), tick)) << tick;
        }
        for (int32_t tick : {16 * 3, 16 * 3 + 10}) {
            EXPECT_TRUE(drawsAs(
                {state, 264, 180, 1, 0, 1}, [](Game&) {}, tick))
                << tick;
        }
    }
}

// In its dark phase the ghost brings back the dots of its own cell and of the cells to its
// left, above and below, and no others.
TEST(GhostDrawing, DarkPhaseRestoresTheDotsAroundTheGhost) {
    Canvas c;
    initMazeGrid(c.game);
    MazeGrid& grid = c.game.state.grid;
    // Ghost at (84, 60): cell (5, 4). Around it: (4, 4) left, (5, 3) above, (5, 5) below, (6, 4) right.
    for (auto [col, row] : {std::pair{5, 4}, {4, 4}, {5, 3}, {5, 5}, {6, 4}}) grid.at(col, row) = cellDot;
    grid.at(5, 3) = cellOpen;  // eaten: stays blank
    // 7 modulo 16 lies in the hidden range 0 to 10.
    c.game.state.tickCounter = 7;
    placeGhost(c, {kGhostFlashing, 84, 60, 0, 1, 0});
    drawGhost(c.game);
    EXPECT_EQ(c.game.screen.colour(), 14);

    Canvas want;
    // placeDot takes no colour argument, so the colour is set on the screen first, to the one
    // drawGhost was just seen to leave behind.
    want.game.screen.setColour(14);
    // (6, 4) still holds a dot in the grid but is left out here, so drawing the right neighbour
    // would fail the comparison.
    for (auto [col, row] : {std::pair{5, 4}, {4, 4}, {5, 5}}) {
        placeDot(want.game, static_cast<int16_t>(col), static_cast<int16_t>(row));
    }
    EXPECT_TRUE(sameScreen(c.fb(), Expected(want.fb())));
}

TEST(GhostDrawing, WrapsThroughTheTunnelAndResetsAFullStep) {
    struct Case {
        int16_t y;
        int8_t step;
        int16_t wantY;
        int8_t wantStep;
    };
    // Rows 16 and 344 are still inside; one pixel beyond, y shifts by 328: 15 becomes 343 and 345
    // becomes 17. Separately, a step of 4 or -4 returns to 0, while -1 and 3 are kept.
    for (auto k : {Case{15, -1, 343, -1}, Case{16, -4, 16, 0}, Case{344, 3, 344, 3}, Case{345, 4, 17, 0},
                   Case{180, -3, 180, -3}}) {
        Canvas c;
        GhostSlot& g = placeGhost(c, {kGhostChasing, 276, k.y, 0, k.step < 0 ? int8_t(-1) : int8_t(1), k.step});
        drawGhost(c.game);
        EXPECT_EQ(g.y, k.wantY) << k.y;
        EXPECT_EQ(g.step, k.wantStep) << k.y;
        EXPECT_EQ(g.x, 276);
    }
}

TEST(GhostDrawing, DrawingTwiceInOnePassChangesNothingMore) {
    Canvas c;
    GhostSlot& g = placeGhost(c, {kGhostFrightened, 264, 180, 1, 0, 1});
    drawGhost(c.game);
    const Expected once(c.fb());
    // A real copy, needed because g follows the slot through the second draw.
    const GhostSlot before = g;
    drawGhost(c.game);
    EXPECT_TRUE(sameScreen(c.fb(), once));
    EXPECT_EQ(g.y, before.y);
    EXPECT_EQ(g.step, before.step);
}

}  // namespace
}  // namespace zm::testing
