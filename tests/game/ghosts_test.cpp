// The ghosts: their path out of the house on the first level, the decisions at cell centres,
// the tunnel, the reversal and the power pill's fright.
#include "game/ghosts.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <vector>

#include "game/ghost_drawing.h"
#include "game/ghost_states.h"
#include "game/play_fixture.h"

namespace zm::testing {
namespace {

class GhostsTest : public PlayFixture {
protected:
    // One pass of the game loop as far as the ghosts take part in it, players standing still.
    // beforeTurn, when given, receives the ghosts as the decisions of a reversal pass left them.
    void ghostPass(std::array<GhostSlot, 5>* beforeTurn = nullptr) {
        for (uint8_t g = 1; g <= 4; ++g) {
            s.currentGhost = g;
            moveGhost(game);
            drawGhost(game);
        }
        steerGhosts(game);
        if (s.tickCounter % 500 == 300) {
            if (beforeTurn) *beforeTurn = s.ghosts;
            for (uint8_t g = 1; g <= 4; ++g) {
                s.currentGhost = g;
                reverseGhost(game);
            }
        }
        ++s.tickCounter;
    }

    // A hand-made scene: ghost 1 where the test puts it, the others parked between two cells
    // where they never decide (only ghost 1 is moved by soloPass).
    void soloScene(int16_t x, int16_t y, int dx, int dy, uint8_t state) {
        startLevel();
        for (uint8_t g = 2; g <= 4; ++g) {
            s.ghosts[g].step = 1;
            s.ghosts[g].state = kGhostInHouse;
        }
        GhostSlot& g = s.ghosts[1];
        g.x = x;
        g.y = y;
        g.dx = static_cast<int8_t>(dx);
        g.dy = static_cast<int8_t>(dy);
        g.step = 0;
        g.state = state;
    }

    void soloPass() {
        s.currentGhost = 1;
        moveGhost(game);
        drawGhost(game);
        steerGhosts(game);
        ++s.tickCounter;
    }

    // The seed after n more draws of the generator.
    static uint32_t seedAfter(uint32_t seed, int n) {
        for (int i = 0; i < n; ++i) seed = seed * 134775813u + 1u;
        return seed;
    }
};

struct Sighting {
    int tick;  // the pass's tickCounter; the ghost is seen after that pass
    int ghost;
    int x, y, dx, dy, state;
};

// Worked out from the start places, the release ticks 0, 70, 140, 210 and the bobbing between
// y = 144 and 216: each ghost leaves at its first decision after its release tick, still going
// the way it bobbed, turns to the house row, goes left, becomes a maze ghost at the door and
// scatters from the cell in front of it.
TEST_F(GhostsTest, FirstLevelGhostsLeaveInOrderAndScatter) {
    startLevel();
    std::vector<Sighting> path = {
        {2, 1, 324, 189, 0, 1, kGhostInHouse},
        {3, 1, 324, 192, 0, 1, kGhostLeaving},
        {7, 1, 324, 204, 0, -1, kGhostLeaving},
        {15, 1, 324, 180, -1, 0, kGhostLeaving},
        {46, 1, 200, 180, -1, 0, kGhostLeaving},
        {47, 1, 196, 180, -1, 0, kGhostChasing},
        // Ghost 1 hunts player 2 below: down from the door cell, then the scatter's up-left.
        {51, 1, 180, 180, 0, 1, kGhostScattering},
        {59, 1, 180, 204, -1, 0, kGhostScattering},
        {71, 1, 132, 204, 0, 1, kGhostScattering},
        {87, 1, 132, 252, -1, 0, kGhostScattering},
        {99, 1, 84, 252, 0, -1, kGhostScattering},
        {71, 2, 292, 177, 0, 1, kGhostInHouse},
        {72, 2, 292, 180, 0, 1, kGhostLeaving},
        {76, 2, 292, 192, 0, -1, kGhostLeaving},
        {80, 2, 292, 180, -1, 0, kGhostLeaving},
        {104, 2, 196, 180, -1, 0, kGhostChasing},
        // Ghost 2 hunts player 1 above: up from the door cell.
        {108, 2, 180, 180, 0, -1, kGhostScattering},
        {140, 3, 260, 177, 0, 1, kGhostInHouse},
        {141, 3, 260, 180, 0, 1, kGhostLeaving},
        {145, 3, 260, 192, 0, -1, kGhostLeaving},
        {149, 3, 260, 180, -1, 0, kGhostLeaving},
        {165, 3, 196, 180, -1, 0, kGhostChasing},
        {169, 3, 180, 180, 0, 1, kGhostScattering},
        {210, 4, 228, 156, 0, 1, kGhostInHouse},
        {214, 4, 228, 168, 0, 1, kGhostLeaving},
        {218, 4, 228, 180, -1, 0, kGhostLeaving},
        {226, 4, 196, 180, -1, 0, kGhostChasing},
        {230, 4, 180, 180, 0, -1, kGhostScattering},
    };
    std::stable_sort(path.begin(), path.end(), [](const Sighting& a, const Sighting& b) { return a.tick < b.tick; });
    size_t next = 0;
    while (s.tickCounter <= 300) {
        const int tick = s.tickCounter;
        std::array<GhostSlot, 5> beforeTurn{};
        ghostPass(&beforeTurn);
        for (; next < path.size() && path[next].tick == tick; ++next) {
            const Sighting& want = path[next];
            const GhostSlot& g = s.ghosts[want.ghost];
            SCOPED_TRACE(::testing::Message() << "tick " << tick << " ghost " << want.ghost);
            EXPECT_EQ(g.x, want.x);
            EXPECT_EQ(g.y, want.y);
            EXPECT_EQ(g.dx, want.dx);
            EXPECT_EQ(g.dy, want.dy);
            EXPECT_EQ(g.state, want.state);
        }
        if (next < path.size()) {
            ASSERT_GT(path[next].tick, tick);
        }
        // Scattering lasts while the count is not above 256; the next decision of each ghost,
        // within four passes, turns it to the chase.
        if (tick == 256) {
            for (int g = 1; g <= 4; ++g) EXPECT_EQ(s.ghosts[g].state, kGhostScattering) << "ghost " << g;
        }
        if (tick == 260) {
            for (int g = 1; g <= 4; ++g) EXPECT_EQ(s.ghosts[g].state, kGhostChasing) << "ghost " << g;
        }
        if (tick == 300) {
            // All four chase by now, so each one turns back, or stops if it stands on a centre,
            // unless it is on the door row between the door and the ring.
            for (int g = 1; g <= 4; ++g) {
                const GhostSlot& was = beforeTurn[g];
                const GhostSlot& now = s.ghosts[g];
                SCOPED_TRACE(::testing::Message() << "ghost " << g);
                ASSERT_EQ(was.state, kGhostChasing);
                if (was.y == 180 && was.x >= 181 && was.x <= 372) {
                    EXPECT_EQ(now.dx, was.dx);
                    EXPECT_EQ(now.dy, was.dy);
                } else if (was.step == 0) {
                    EXPECT_EQ(now.dx, 0);
                    EXPECT_EQ(now.dy, 0);
                } else {
                    EXPECT_EQ(now.dx, -was.dx);
                    EXPECT_EQ(now.dy, -was.dy);
                }
            }
        }
    }
}

// A ghost in the tunnel column moves a pixel a step near both mouths, wraps by 328 and comes
// out again on a cell centre.
TEST_F(GhostsTest, TunnelWrapAndSlowZones) {
    soloScene(276, 60, 0, -1, kGhostChasing);
    s.players[1].x = 276;
    s.players[1].y = 96;  // below the ghost: the chase wants down, but a ghost never turns back
    s.players[2].lives = 0;
    s.tickCounter = 301;
    std::vector<int> expected = {57, 54, 51, 48};
    for (int y = 47; y >= 16; --y) expected.push_back(y);
    for (int y = 343; y >= 312; --y) expected.push_back(y);
    for (int y : {309, 306, 303, 300}) expected.push_back(y);
    std::vector<int> seen;
    std::vector<int> decisions;
    for (size_t i = 0; i < expected.size(); ++i) {
        soloPass();
        seen.push_back(s.ghosts[1].y);
        if (s.ghosts[1].step == 0) decisions.push_back(s.ghosts[1].y);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(s.ghosts[1].dy, -1);
    // Decisions fall every fourth step, on the cell centres outside the slow parts.
    EXPECT_EQ(decisions.front(), 48);
    EXPECT_EQ(decisions.back(), 300);
    EXPECT_NE(std::find(decisions.begin(), decisions.end(), 16), decisions.end());
    EXPECT_NE(std::find(decisions.begin(), decisions.end(), 312), decisions.end());
}

TEST_F(GhostsTest, TunnelDownwardPassesTheSamePlacesBackward) {
    soloScene(276, 300, 0, 1, kGhostChasing);
    s.players[1].x = 276;
    s.players[1].y = 24;
    s.players[2].lives = 0;
    s.tickCounter = 301;
    std::vector<int> expected = {303, 306, 309, 312};
    for (int y = 313; y <= 344; ++y) expected.push_back(y);
    for (int y = 17; y <= 48; ++y) expected.push_back(y);
    for (int y : {51, 54, 57, 60}) expected.push_back(y);
    std::vector<int> seen;
    for (size_t i = 0; i < expected.size(); ++i) {
        soloPass();
        seen.push_back(s.ghosts[1].y);
    }
    EXPECT_EQ(seen, expected);
}

// Ghost 1 stands on cell (5, 12) coming up column 5; (4, 12) to its left and (5, 11) above
// are open. Player 2 is straight to the left, player 1 straight above.
TEST_F(GhostsTest, GhostHuntsItsOwnPlayerOrTheOtherWhenThatOneIsOut) {
    struct Case {
        int ghost;
        int livesOfPlayer1, livesOfPlayer2;
        int player;  // the one hunted
        int dx, dy;
    };
    const Case cases[] = {
        {1, 3, 3, 2, -1, 0}, {1, 3, 0, 1, 0, -1}, {3, 3, 3, 2, -1, 0},
        {2, 3, 3, 1, 0, -1}, {2, 0, 3, 2, -1, 0}, {4, 3, 3, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "ghost " << c.ghost << " lives " << c.livesOfPlayer1 << "/" << c.livesOfPlayer2);
        startLevel();
        s.tickCounter = 300;
        for (uint8_t g = 1; g <= 4; ++g) s.ghosts[g].step = 1;
        GhostSlot& g = s.ghosts[c.ghost];
        g = GhostSlot{.x = 84, .y = 156, .dy = -1, .state = kGhostChasing};
        place(1, 5, 1);
        place(2, 1, 12);
        s.players[1].lives = static_cast<int8_t>(c.livesOfPlayer1);
        s.players[2].lives = static_cast<int8_t>(c.livesOfPlayer2);
        const uint32_t seed = s.randSeed;
        steerGhosts(game);
        EXPECT_EQ(s.currentPlayer, c.player);
        EXPECT_EQ(g.dx, c.dx);
        EXPECT_EQ(g.dy, c.dy);
        EXPECT_EQ(s.randSeed, seedAfter(seed, 1));  // both axes' wishes known: one draw
    }
}

// Column 5 at row 19 has walls on both sides. The player right behind the ghost: wanting back,
// it finds no side way (a second draw picks the side to try) and goes on.
TEST_F(GhostsTest, ChasingGhostWithItsPlayerBehindKeepsGoing) {
    soloScene(84, 240, 0, -1, kGhostChasing);
    s.tickCounter = 301;
    place(2, 5, 25);
    const uint32_t seed = s.randSeed;
    steerGhosts(game);
    EXPECT_EQ(s.ghosts[1].dx, 0);
    EXPECT_EQ(s.ghosts[1].dy, -1);
    EXPECT_EQ(s.randSeed, seedAfter(seed, 2));
}

// Ghost 1 on cell (4, 5) of the long corridor of row 5, moving left.
TEST_F(GhostsTest, GhostOnItsPlayerStopsAndStartsAgainFromStandstill) {
    soloScene(68, 72, -1, 0, kGhostChasing);
    s.tickCounter = 301;
    place(2, 4, 5);
    steerGhosts(game);
    EXPECT_EQ(s.ghosts[1].dx, 0);
    EXPECT_EQ(s.ghosts[1].dy, 0);
    // Standing, the next decision may go any open way, even the one it came from.
    place(2, 9, 5);
    steerGhosts(game);
    EXPECT_EQ(s.ghosts[1].dx, 1);
    EXPECT_EQ(s.ghosts[1].dy, 0);
}

TEST_F(GhostsTest, FrightenedGhostRestsOnOddTicks) {
    soloScene(84, 156, 0, -1, kGhostFrightened);
    s.frightEndTick = 1000;
    s.flashStartTick = 900;
    place(2, 1, 12);
    s.tickCounter = 301;
    const uint32_t seed = s.randSeed;
    soloPass();
    EXPECT_EQ(s.ghosts[1].x, 84);
    EXPECT_EQ(s.ghosts[1].y, 156);
    EXPECT_EQ(s.ghosts[1].dy, -1);
    EXPECT_EQ(s.randSeed, seed);
    // On the even tick it moves with its old direction, half a cell in two passes.
    soloPass();
    EXPECT_EQ(s.ghosts[1].y, 153);
    EXPECT_EQ(s.ghosts[1].step, -1);
}

TEST_F(GhostsTest, FrightTurnsToFlashingAndEnds) {
    soloScene(84, 156, 0, -1, kGhostFrightened);
    place(2, 1, 12);
    s.flashStartTick = 400;
    s.frightEndTick = 500;
    s.tickCounter = 400;
    steerGhosts(game);
    EXPECT_EQ(s.ghosts[1].state, kGhostFrightened);  // not yet: flashing starts after the tick
    s.tickCounter = 402;
    steerGhosts(game);
    EXPECT_EQ(s.ghosts[1].state, kGhostFlashing);
    s.tickCounter = 501;
    s.ghosts[1].step = 0;
    steerGhosts(game);
    EXPECT_EQ(s.ghosts[1].state, kGhostChasing);
}

// Eyes at (180, 168) heading home: down to the door cell, right through the door cells the
// grid holds as walls, a leaving ghost at x = 244 that still goes right, back left from 260
// and a chasing ghost again at the door.
TEST_F(GhostsTest, EyesGoHomeThroughTheDoorAndComeOutAgain) {
    soloScene(180, 168, 0, 1, kGhostEyes);
    s.tickCounter = 301;
    struct Stop {
        int x, y, state, dx;
    };
    std::vector<Stop> stops;
    for (int i = 0; i < 40; ++i) {
        soloPass();
        const GhostSlot& g = s.ghosts[1];
        if (g.step == 0) stops.push_back({g.x, g.y, g.state, g.dx});
    }
    const std::vector<std::vector<int>> expected = {
        {180, 180, kGhostEyesEntering, 1}, {196, 180, kGhostEyesEntering, 1}, {212, 180, kGhostEyesEntering, 1},
        {228, 180, kGhostEyesEntering, 1}, {244, 180, kGhostLeaving, 1},      {260, 180, kGhostLeaving, -1},
        {244, 180, kGhostLeaving, -1},     {228, 180, kGhostLeaving, -1},     {212, 180, kGhostLeaving, -1},
        {196, 180, kGhostChasing, -1},
    };
    ASSERT_EQ(stops.size(), expected.size());
    for (size_t i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "stop " << i);
        EXPECT_EQ(stops[i].x, expected[i][0]);
        EXPECT_EQ(stops[i].y, expected[i][1]);
        EXPECT_EQ(stops[i].state, expected[i][2]);
        EXPECT_EQ(stops[i].dx, expected[i][3]);
    }
}

TEST_F(GhostsTest, ReversalExceptions) {
    struct Case {
        uint8_t state;
        int16_t x, y;
        int dx, dy, step;
        int wantDx, wantDy;
    };
    const Case cases[] = {
        {kGhostChasing, 100, 204, 1, 0, 2, -1, 0},      // between two cells: back the way it came
        {kGhostFrightened, 84, 150, 0, -1, -2, 0, 1},   // frightened ghosts turn too
        {kGhostFlashing, 84, 156, -1, 0, 0, 0, 0},      // on a cell centre: stops there
        {kGhostEyes, 100, 204, 1, 0, 2, 1, 0},          // eyes never turn
        {kGhostScattering, 100, 204, 1, 0, 2, 1, 0},    // neither do scattering ghosts
        {kGhostInHouse, 324, 183, 0, 1, 1, 0, 1},       // nor ghosts in the house
        {kGhostLeaving, 260, 180, -1, 0, 1, -1, 0},     // nor leaving ones
        {kGhostEyesEntering, 212, 180, 1, 0, 1, 1, 0},  // nor eyes going in
        {kGhostChasing, 192, 180, -1, 0, -1, -1, 0},    // just out of the door
        {kGhostChasing, 372, 180, 1, 0, 1, 1, 0},       // the ring cell (23, 14) keeps its way
        {kGhostChasing, 181, 180, -1, 0, -1, -1, 0},
        {kGhostChasing, 180, 180, -1, 0, 0, 0, 0},  // the corridor cell in front of the door is not spared
        {kGhostChasing, 376, 180, 1, 0, 1, -1, 0},
        {kGhostChasing, 300, 168, 1, 0, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << int(c.state) << " at " << c.x << "," << c.y);
        startLevel();
        GhostSlot& g = s.ghosts[1];
        g.state = c.state;
        g.x = c.x;
        g.y = c.y;
        g.dx = static_cast<int8_t>(c.dx);
        g.dy = static_cast<int8_t>(c.dy);
        g.step = static_cast<int8_t>(c.step);
        s.currentGhost = 1;
        reverseGhost(game);
        EXPECT_EQ(g.dx, c.wantDx);
        EXPECT_EQ(g.dy, c.wantDy);
        EXPECT_EQ(g.step, c.step);
    }
}

TEST_F(GhostsTest, PowerPillFrightensReversesAndRestartsTheCount) {
    startLevel();
    const uint8_t before[5] = {0, kGhostChasing, kGhostScattering, kGhostLeavingFlashing, kGhostEyes};
    const uint8_t after[5] = {0, kGhostFrightened, kGhostFrightened, kGhostLeavingFrightened, kGhostEyes};
    for (int g = 1; g <= 4; ++g) {
        s.ghosts[g].state = before[g];
        s.ghosts[g].x = 100;
        s.ghosts[g].y = 204;
        s.ghosts[g].dx = 1;
        s.ghosts[g].dy = 0;
        s.ghosts[g].step = 2;
    }
    s.ghosts[4].state = kGhostEyesEntering;  // eyes inside stay eyes too
    s.ghostPointsFactor = 8;
    s.tickCounter = 100;
    s.gameSpeed = 10;
    s.currentPlayer = 2;
    const int32_t score = s.players[2].score;
    platform.now = 0;
    startFright(game);

    for (int g = 1; g <= 3; ++g) EXPECT_EQ(s.ghosts[g].state, after[g]) << "ghost " << g;
    EXPECT_EQ(s.ghosts[4].state, kGhostEyesEntering);
    // Maze ghosts run back; the leaving ghost and the eyes keep their way.
    EXPECT_EQ(s.ghosts[1].dx, -1);
    EXPECT_EQ(s.ghosts[2].dx, -1);
    EXPECT_EQ(s.ghosts[3].dx, 1);
    EXPECT_EQ(s.ghosts[4].dx, 1);
    EXPECT_EQ(s.players[2].score, score + 40);
    EXPECT_EQ(s.flashStartTick, 100 + 320);
    EXPECT_EQ(s.frightEndTick, 100 + 320 + 95);
    EXPECT_EQ(s.ghostPointsFactor, 1);
    EXPECT_EQ(s.currentGhost, 4);
    std::vector<int> sweep;
    for (int i = 5; i <= 15; ++i) sweep.push_back(60 * i);
    EXPECT_EQ(tones(), sweep);
    EXPECT_EQ(silencings(), 0);  // the last tone is left on
    EXPECT_EQ(platform.now, 11 * (10 / 2 + 7));

    // A second pill while flashing: frightened again, timers from the new count, turned again.
    s.ghosts[1].state = kGhostFlashing;
    s.tickCounter = 450;
    s.soundOn = false;
    platform.speaker.clear();
    platform.now = 0;
    startFright(game);
    EXPECT_EQ(s.ghosts[1].state, kGhostFrightened);
    EXPECT_EQ(s.ghosts[1].dx, 1);
    EXPECT_EQ(s.flashStartTick, 450 + 320);
    EXPECT_EQ(s.frightEndTick, 450 + 320 + 95);
    EXPECT_TRUE(platform.speaker.empty());
    EXPECT_EQ(platform.now, 0);
}

// moveGhost's erase: the wide block only for a sideways ghost on an in-between place; and the
// dot behind it comes back.
TEST_F(GhostsTest, MoveErasesWithTheRightBlockAndRedrawsTheDotBehind) {
    struct Case {
        int16_t x;
        int dx, dy, step;
        bool wide;
    };
    const Case cases[] = {{104, 1, 0, 1, true}, {100, 1, 0, 2, false}, {100, 0, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " step " << c.step);
        soloScene(c.x, 60, c.dx, c.dy, kGhostChasing);
        s.ghosts[1].step = static_cast<int8_t>(c.step);
        for (int x = c.x - 20; x <= c.x + 16; ++x) platform.framebuffer().pixels[60 * kScreenWidth + x] = 7;
        s.currentGhost = 1;
        moveGhost(game);
        EXPECT_EQ(pixel(c.x - 14, 60) == 0, c.wide);
        EXPECT_EQ(pixel(c.x - 12, 60), 0);
    }

    // Ghost 1 on row 5 moving right, three steps past the dot of cell (5, 5): its wide erase
    // covers the dot, which comes back at once.
    soloScene(96, 72, 1, 0, kGhostChasing);
    s.ghosts[1].step = 3;
    ASSERT_TRUE(s.grid.isDot(5, 5));
    s.currentGhost = 1;
    moveGhost(game);
    EXPECT_EQ(pixel(84, 72), s.colours.colYellow);
    EXPECT_EQ(s.ghosts[1].x, 100);
    EXPECT_EQ(s.ghosts[1].step, 4);
}

}  // namespace
}  // namespace zm::testing
