/*
 * Drives the two players through keys, steering, movement, eating and sound on the real maze. Most
 * tests either call movePlayer or handleKeys directly for one currentPlayer, or run whole ticks in
 * which movement comes before the keys. A cell is crossed in four steps, of 4 pixels across or 3
 * pixels up and down; dots are eaten at the second step, while the fourth reaches the next centre,
 * where handleKeys closes the step and may turn the player.
 */
#include "game/players.h"

#include <gtest/gtest.h>

#include "game/bonus.h"
#include "play_fixture.h"

namespace zm::testing {
namespace {

class Players : public PlayFixture {
protected:
    // startLevel also empties the speaker and delay records, so a test counts only the sounds it
    // caused itself.
    void SetUp() override {
        PlayFixture::SetUp();
        startLevel();
    }

    // The players' share of one pass of the game loop: both move, then both read the keys.
    // The wait of gameSpeed 0 keeps the platform from taking the polls for an idle key wait.
    void playerTick() {
        game.platform.delay(s.gameSpeed);
        for (uint8_t p = 1; p <= 2; ++p) {
            s.currentPlayer = p;
            // A player without lives does not move, but the loop below still calls handleKeys for
            // it.
            if (s.players[p].lives > 0) movePlayer(game);
        }
        for (uint8_t p = 1; p <= 2; ++p) {
            s.currentPlayer = p;
            handleKeys(game);
        }
        ++s.tickCounter;
    }

    // One handleKeys call reads the whole queue, so a text of several keys needs no further calls.
    void keys(const char* text) {
        platform.typeKeys(text);
        s.currentPlayer = 1;
        handleKeys(game);
    }
};

// '+' lowers gameSpeed, which is a wait, and '-' raises it. From 99, "---" reaches 100 at the
// first key and stays there; from 50, "-+-" goes 51, 50, 51.
TEST_F(Players, SpeedKeysStayWithinZeroToHundred) {
    struct Case {
        uint8_t start;
        const char* keys;
        uint8_t expected;
    };
    for (const Case& c : {Case{0, "+", 0}, Case{1, "++", 0}, Case{100, "-", 100}, Case{99, "---", 100},
                          Case{50, "+", 49}, Case{50, "-", 51}, Case{50, "-+-", 51}}) {
        s.gameSpeed = c.start;
        keys(c.keys);
        EXPECT_EQ(s.gameSpeed, c.expected) << "from " << int(c.start) << " with " << c.keys;
    }
}

TEST_F(Players, UpperCaseSteeringLettersAndQAreIgnored) {
    s.gameSpeed = 30;
    keys("ESFCQ");
    EXPECT_EQ(s.players[1].steerKey, 'a');
    EXPECT_EQ(s.players[2].steerKey, 'a');
    EXPECT_EQ(s.gameSpeed, 30);
    EXPECT_TRUE(s.soundOn);
    // An ignored key is still recorded as the last one read.
    EXPECT_EQ(s.lastKey, 'Q');
    // The OR is zero only if both directions are zero, so this one check says the player stands.
    EXPECT_EQ(s.players[1].dx | s.players[1].dy, 0);
}

TEST_F(Players, BothCasesOfYSwitchTheSound) {
    keys("y");
    EXPECT_FALSE(s.soundOn);
    keys("Y");
    EXPECT_TRUE(s.soundOn);
}

TEST_F(Players, LowerCaseQQuitsAtOnceToTextMode) {
    // The 6 waits behind the q to show that the rest of the queue is left alone.
    platform.typeKeys("q6");
    s.currentPlayer = 1;
    try {
        // Quitting arrives here as a ProgramExit exception, so control must not come back from
        // this call.
        handleKeys(game);
        FAIL() << "q did not quit";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(platform.displayMode(), kTextMode);
    EXPECT_EQ(s.players[2].steerKey, 'a') << "keys after q are not read";
}

TEST_F(Players, KeysSteerTheirOwnPlayerAndExtendedCodesActAsCharacters) {
    keys("c8");
    EXPECT_EQ(s.players[1].steerKey, 'c');
    EXPECT_EQ(s.players[2].steerKey, '8');
    // Ctrl+Left delivers 0 and then code 115, which is "s".
    platform.typeExtended(115);
    // Player 2 makes the call, yet the s steers player 1: the key decides whose steerKey changes,
    // not currentPlayer.
    s.currentPlayer = 2;
    handleKeys(game);
    EXPECT_EQ(s.players[1].steerKey, 's');
    EXPECT_EQ(s.lastKey, 's');
}

// A step of 4 or -4 means that the next cell centre has been reached. handleKeys sets it back to 0
// for currentPlayer alone, so each player needs its own call.
TEST_F(Players, FinishedCellStepIsClosedOnlyForTheCallersOwnIndex) {
    s.players[1].step = 4;
    s.players[2].step = -4;
    s.currentPlayer = 1;
    handleKeys(game);
    EXPECT_EQ(s.players[1].step, 0);
    EXPECT_EQ(s.players[2].step, -4);
    s.currentPlayer = 2;
    handleKeys(game);
    EXPECT_EQ(s.players[2].step, 0);
}

// Only handleKeys runs here, so the cases test the choice of direction without any movement. An
// open turn wins; otherwise the player goes on if the cell ahead is open, or stops. At (8, 1)
// moving right, (8, 0) and (9, 1) are walls, so 'e' stops the player, while (8, 2) is open and 'c'
// turns it down.
TEST_F(Players, SteeringOnCellCentresAgainstTheMaze) {
    struct Case {
        const char* what;
        int col, row, dx, dy;
        char key;
        int wantDx, wantDy;
    };
    const Case cases[] = {
        {"blocked turn, straight on open: goes on", 10, 5, +1, 0, 'e', +1, 0},
        {"open turn is taken", 8, 5, +1, 0, 'e', 0, -1},
        {"turn into a wall with a wall ahead: stops", 8, 1, +1, 0, 'e', 0, 0},
        {"open turn at the same corner", 8, 1, +1, 0, 'c', 0, +1},
        {"no key, wall ahead: stops", 8, 1, +1, 0, 'a', 0, 0},
        {"no key, open ahead: goes on", 7, 1, +1, 0, 'a', +1, 0},
        {"standing player starts when its way is open", 29, 13, 0, 0, 'e', 0, -1},
        {"standing player stays when its way is a wall", 29, 13, 0, 0, 'f', 0, 0},
        {"reversal on a cell", 10, 5, +1, 0, 's', -1, 0},
        {"up out of the tunnel's top row reads the border row", 17, 0, 0, -1, 'e', 0, -1},
    };
    for (const Case& c : cases) {
        // place sets step to 0, which puts the player on a cell centre, where cross turns are
        // allowed.
        place(1, c.col, c.row, c.dx, c.dy, c.key);
        s.currentPlayer = 1;
        handleKeys(game);
        EXPECT_EQ(s.players[1].dx, c.wantDx) << c.what;
        EXPECT_EQ(s.players[1].dy, c.wantDy) << c.what;
    }
}

TEST_F(Players, BetweenCellsOnlyAReversalTakesEffectAndACrossTurnWaits) {
    // Moving right along row 5 from (7, 5): the turn up opens at (8, 5).
    place(1, 7, 5, +1, 0, 'e');
    // Two steps of 4 pixels bring x from 116 to 124, half-way to (8, 5), so the wanted turn up has
    // to wait.
    playerTick();
    playerTick();
    EXPECT_EQ(s.players[1].step, 2);
    EXPECT_EQ(s.players[1].dx, 1);
    EXPECT_EQ(s.players[1].dy, 0);
    playerTick();
    playerTick();  // arrives on (8, 5), closes the step and turns
    EXPECT_EQ(s.players[1].x, 16 * 8 + 4);
    EXPECT_EQ(s.players[1].step, 0);
    EXPECT_EQ(s.players[1].dx, 0);
    EXPECT_EQ(s.players[1].dy, -1);

    place(1, 7, 5, +1, 0, 'a');
    playerTick();
    platform.typeKeys("s");
    // The move comes first and takes step from 1 to 2; then the s is read and flips dx. step keeps
    // its value, as the player has not left its spot.
    playerTick();
    EXPECT_EQ(s.players[1].step, 2);
    EXPECT_EQ(s.players[1].dx, -1) << "reverses at once, between two cells";
}

TEST_F(Players, EatsTheDotsUpColumn29AndStopsAtTheWall) {
    s.soundOn = true;
    // One key press is enough for the whole run, because steerKey keeps its value between ticks.
    platform.typeKeys("e");
    playerTick();  // standing, then steered up
    EXPECT_EQ(s.players[1].dy, -1);
    playerTick();
    playerTick();  // half-way into (29, 12): the first dot
    // Row 13 has its centre at y 168, and two steps of 3 pixels give 162.
    EXPECT_EQ(s.players[1].y, 162);
    EXPECT_EQ(s.players[1].step, -2);
    EXPECT_EQ(s.dotsEaten, 1);
    EXPECT_EQ(s.players[1].score, 10);
    EXPECT_EQ(s.grid.at(29, 12), cellOpen);
    playerTick();
    playerTick();
    EXPECT_EQ(s.players[1].y, 156);
    EXPECT_EQ(s.players[1].step, 0);
    // From y 156 to 72 takes 84 / 3 = 28 ticks; the others show that the player stays at the wall.
    for (int i = 0; i < 40; ++i) playerTick();
    // Rows 12 up to 5 of column 29, then the wall of row 4.
    EXPECT_EQ(s.players[1].x, 468);
    EXPECT_EQ(s.players[1].y, 72);
    EXPECT_EQ(s.players[1].dx | s.players[1].dy, 0);
    EXPECT_EQ(s.dotsEaten, 8);
    EXPECT_EQ(s.players[1].score, 80);
    // Each of the eight dots makes one tone, 25 and 35 Hz in turn.
    EXPECT_EQ(tones(), (std::vector<int>{25, 35, 25, 35, 25, 35, 25, 35}));
    EXPECT_EQ(s.players[2].y, 192) << "player 2 had no key and stood";
}

TEST_F(Players, TunnelWrapBothWays) {
    place(1, 17, 1, 0, -1, 'e');
    std::vector<int> ys;
    for (int i = 0; i < 4; ++i) {
        playerTick();
        ys.push_back(s.players[1].y);
    }
    // The fourth step would reach y 12, the centre of row 0, but the player is put at 12 * 27 + 12
    // = 336, in row 27.
    EXPECT_EQ(ys, (std::vector<int>{21, 18, 15, 336}));
    EXPECT_EQ(s.players[1].step, 0);

    place(1, 17, 27, 0, +1, 'c');
    ys.clear();
    for (int i = 0; i < 4; ++i) {
        playerTick();
        ys.push_back(s.players[1].y);
    }
    // Downwards the fourth step would reach 348, in row 28, and lands on 24, in row 1.
    EXPECT_EQ(ys, (std::vector<int>{339, 342, 345, 24}));
    EXPECT_EQ(s.players[1].x, 276);
}

// Player 1 owns the sound while it has lives, and player 2 takes over once player 1 has none.
// Without this rule the steps of one player would cut off the tones of the other.
TEST_F(Players, OnlyTheSoundOwningPlayersStepsSilence) {
    struct Case {
        int player1Lives;
        uint8_t mover;
        bool silences;
    };
    for (const Case& c : {Case{3, 1, true}, Case{3, 2, false}, Case{0, 2, true}}) {
        s.players[1].lives = static_cast<int8_t>(c.player1Lives);
        s.currentPlayer = c.mover;
        platform.speaker.clear();
        // The even and the odd step each silence once for the owner, hence the 2 expected below.
        playerStepEven(game);  // standing
        playerStepOdd(game);
        EXPECT_EQ(silencings(), c.silences ? 2 : 0) << "player " << int(c.mover);
    }
    // A moving even step never silences.
    s.players[1].lives = 3;
    place(1, 10, 5, +1, 0);
    s.currentPlayer = 1;
    platform.speaker.clear();
    playerStepEven(game);
    EXPECT_EQ(silencings(), 0);
}

TEST_F(Players, SoundOffStillSilencesButMakesNoTone) {
    s.soundOn = false;
    platform.typeKeys("e");
    // The first tick only starts the player, which leaves seven steps: dots go at the second and
    // the sixth.
    for (int i = 0; i < 8; ++i) playerTick();
    EXPECT_EQ(s.dotsEaten, 2);
    EXPECT_TRUE(tones().empty());
    EXPECT_GT(silencings(), 0);
}

TEST_F(Players, BonusItemIsEatenOnlyByArrivingOnItsPlace) {
    s.soundOn = true;
    s.gameSpeed = 10;
    s.bonusVisible = true;
    s.bonusTimer = 40;
    // Standing on the place does not eat it.
    place(1, 23, 14);
    // currentPlayer has to be set by hand, since movePlayer is called here without playerTick.
    s.currentPlayer = 1;
    movePlayer(game);
    EXPECT_TRUE(s.bonusVisible);

    place(1, 23, 13, 0, +1, 'c');
    int64_t before = platform.now;
    // Four steps of 3 pixels lead from y 168 to 180, the centre of row 14.
    for (int i = 0; i < 4; ++i) playerTick();
    EXPECT_EQ(s.players[1].y, 180);
    EXPECT_FALSE(s.bonusVisible);
    EXPECT_EQ(s.bonusTimer, 0);
    EXPECT_EQ(s.players[1].score, bonusValue(1));
    std::vector<int> sweep;
    // The sweep has 21 tones, from 160 to 320 Hz. The way down column 23 holds no dots, so no
    // other tone mixes in.
    for (int i = 20; i <= 40; ++i) sweep.push_back(8 * i);
    EXPECT_EQ(tones(), sweep);
    EXPECT_EQ(platform.now - before, 4 * 10 + 21 * 5) << "four ticks' waits and the sweep";
}

// The item is still eaten, but the sweep's 21 waits of 5 drop out along with its tones.
TEST_F(Players, BonusSweepTakesNoTimeWithSoundOff) {
    s.soundOn = false;
    s.gameSpeed = 10;
    s.bonusVisible = true;
    place(1, 23, 13, 0, +1, 'c');
    int64_t before = platform.now;
    for (int i = 0; i < 4; ++i) playerTick();
    EXPECT_FALSE(s.bonusVisible);
    EXPECT_EQ(platform.now - before, 4 * 10) << "only the ticks' own waits";
}

// From level 12 on the value stays at 2500, up to the largest level a uint16_t can hold.
TEST_F(Players, BonusValueByLevel) {
    const std::pair<uint16_t, int32_t> cases[] = {{1, 200},   {2, 500},   {3, 500},     {4, 700},  {5, 700},
                                                  {6, 1000},  {7, 1000},  {8, 1500},    {9, 1500}, {10, 2000},
                                                  {11, 2000}, {12, 2500}, {65535, 2500}};
    for (auto [level, points] : cases) EXPECT_EQ(bonusValue(level), points) << "level " << level;
}

// The count after eating decides: going from 149 to 150 shows the item with its timer at 0, and
// 229 to 230 restarts the timer of an item already showing. The dots on either side, such as 151
// and 229, change neither field.
TEST_F(Players, BonusItemAppearsAtThe150thAnd230thDot) {
    struct Case {
        uint16_t eatenBefore;
        bool visibleBefore;
        uint16_t timerBefore;
        bool visibleAfter;
        uint16_t timerAfter;
    };
    for (const Case& c : {Case{149, false, 252, true, 0}, Case{229, true, 300, true, 0}, Case{150, true, 77, true, 77},
                          Case{228, false, 500, false, 500}}) {
        s.dotsEaten = c.eatenBefore;
        s.bonusVisible = c.visibleBefore;
        s.bonusTimer = c.timerBefore;
        // Each case eats this dot, so it has to be put back for the next one.
        s.grid.at(10, 5) = cellDot;
        place(1, 9, 5, +1, 0);
        s.players[1].step = 1;  // the next step is the odd one half-way to (10, 5)
        s.players[1].x = static_cast<int16_t>(s.players[1].x + 4);
        s.currentPlayer = 1;
        movePlayer(game);
        EXPECT_EQ(s.dotsEaten, c.eatenBefore + 1);
        EXPECT_EQ(s.bonusVisible, c.visibleAfter) << "dot " << c.eatenBefore + 1;
        EXPECT_EQ(s.bonusTimer, c.timerAfter) << "dot " << c.eatenBefore + 1;
    }
}

TEST_F(Players, PowerPillScoresFiftyAndCountsAsADot) {
    place(1, 29, 2, 0, -1, 'e');
    s.soundOn = false;
    // The player is already moving, so the pill goes at the second tick. The dot in its starting
    // cell (29, 2) stays, because a player eats the cell it is entering, which keeps dotsEaten at
    // 1.
    for (int i = 0; i < 3; ++i) playerTick();
    EXPECT_EQ(s.grid.at(29, 1), cellOpen);
    EXPECT_EQ(s.dotsEaten, 1);
    EXPECT_EQ(s.players[1].score, 50);
}

// Player 1 moves first and leaves the cell open, so player 2, making the same step from the same
// place, finds nothing to score.
TEST_F(Players, TwoPlayersCannotEatTheSameDot) {
    s.grid.at(10, 5) = cellDot;
    for (int p = 1; p <= 2; ++p) {
        place(p, 9, 5, +1, 0);
        s.players[p].step = 1;
        s.players[p].x = static_cast<int16_t>(s.players[p].x + 4);
        s.currentPlayer = static_cast<uint8_t>(p);
        movePlayer(game);
    }
    EXPECT_EQ(s.dotsEaten, 1);
    EXPECT_EQ(s.players[1].score, 10);
    EXPECT_EQ(s.players[2].score, 0);
}

}  // namespace
}  // namespace zm::testing
