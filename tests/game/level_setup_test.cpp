/*
 * Runs level setup on the fixture's game and reads back the state, the pixels and the recorded
 * sounds and delays. Several tests first fill s with leftovers from a previous level, so a field
 * that setup does not reset shows up. The order within setup matters too: the sound stops first,
 * and the players are drawn while tickCounter still holds the old count, which is zeroed
 * afterwards. The two sound tests call setupLevel directly, the others go through startLevel.
 */
#include "game/level_setup.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

#include "game/ghost_states.h"
#include "play_fixture.h"

namespace zm::testing {
namespace {

using LevelSetup = PlayFixture;

TEST_F(LevelSetup, DifficultyByLevelIncludingTheSeededDraws) {
    struct Case {
        uint16_t level;
        int32_t steady, flash, scatterEnd;
        std::array<uint8_t, 4> release;
    };
    // steady and flash are lengths, not moments: on level 1 a pill eaten at tick 100 starts the
    // flashing at 100 + 320 = 420 and ends the fright at 420 + 95 = 515.
    const Case
        cases[] =
            {
                {1, 320, 95, 256, {0, 70, 140, 210}},
                {4, 240, 80, 160, {0, 40, 80, 120}},  // the steady part rises again every third level
                {8, 80, 60, 32, {0, 0, 0, 0}},
                {9, 0, 55, 0, {0, 0, 0, 0}},
                {10, 55, 60, 0, {0, 0, 0, 0}},
                {11, 11, 57, 0, {0, 0, 0, 0}},
                {12, 38, 70, 0, {0, 0, 0, 0}},
                {13, 64, 67, 0, {0, 0, 0, 0}},
            };
    for (const Case& c : cases) {
        // The rows from level 10 on contain drawn values, and they can only be fixed numbers if
        // setup replaces this seed before drawing.
        s.randSeed = 0xDEADBEEF;  // whatever the last level left
        // The argument is the level before the wanted one, as setup itself moves on by one; level
        // 1 is reached from 0.
        startLevel(static_cast<uint16_t>(c.level - 1));
        ASSERT_EQ(s.level, c.level);
        EXPECT_EQ(s.frightSteadyTicks, c.steady) << "level " << c.level;
        EXPECT_EQ(s.frightFlashTicks, c.flash) << "level " << c.level;
        EXPECT_EQ(s.scatterEndTick, c.scatterEnd) << "level " << c.level;
        for (int g = 1; g <= 4; ++g) EXPECT_EQ(s.ghosts[g].releaseTick, c.release[g - 1]) << "level " << c.level;
    }
}

TEST_F(LevelSetup, PutsEverythingAtItsStartAndRestartsTheCounterLast) {
    s.tickCounter = 1234;
    for (int p = 1; p <= 2; ++p) {
        s.players[p].step = 2;
        s.players[p].dx = 1;
        s.players[p].steerKey = 'f';
        s.players[p].immuneUntil = 77;
    }
    s.players[1].score = 1230;
    s.bonusVisible = true;
    s.bonusTimer = 5;
    s.flashStartTick = 999;
    s.frightEndTick = 999;
    s.ghostPointsFactor = 4;
    startLevel();

    for (int p = 1; p <= 2; ++p) {
        const PlayerSlot& player = s.players[p];
        EXPECT_EQ(player.x, 468);
        EXPECT_EQ(player.y, 144 + 24 * p);
        EXPECT_EQ(player.dx, 0);
        EXPECT_EQ(player.dy, 0);
        EXPECT_EQ(player.step, 0);
        EXPECT_EQ(player.steerKey, 'a');
        EXPECT_EQ(player.shownScore, player.score);
        EXPECT_EQ(player.immuneUntil, 77) << "immunity lives per game";
        EXPECT_EQ(player.lives, 3);
    }
    for (int g = 1; g <= 4; ++g) {
        const GhostSlot& ghost = s.ghosts[g];
        // Gives x = 324, 292, 260, 228 and y = 180, 183, 186, 189. The step agrees with the
        // height, three pixels each below 180: ghost 4 stands 9 pixels down with step 3.
        EXPECT_EQ(ghost.x, 356 - 32 * g);
        EXPECT_EQ(ghost.y, 177 + 3 * g);
        EXPECT_EQ(ghost.dx, 0);
        EXPECT_EQ(ghost.dy, g % 2 == 1 ? 1 : -1);
        EXPECT_EQ(ghost.step, g - 1);
        EXPECT_EQ(ghost.state, kGhostInHouse);
        EXPECT_EQ(ghost.pointsTimer, 220);
    }
    EXPECT_FALSE(s.bonusVisible);
    EXPECT_EQ(s.bonusTimer, 252);
    EXPECT_EQ(s.flashStartTick, 0);
    EXPECT_EQ(s.frightEndTick, 0);
    // Carried over from before the level; startFright is what puts it back to 1.
    EXPECT_EQ(s.ghostPointsFactor, 4);
    EXPECT_EQ(s.tickCounter, 0);
    EXPECT_EQ(s.dotsEaten, 0);
    EXPECT_EQ(s.randSeed, 1u) << "levels below 10 draw nothing";
    EXPECT_EQ(platform.displayMode(), kColourGraphicsMode);
}

TEST_F(LevelSetup, SilencesFirstOfAll) {
    platform.sound(440);
    setupLevel(game);
    ASSERT_GE(platform.speaker.size(), 2u);
    // Entry 0 is the test's own 440 Hz call, so entry 1 is the first thing setup did, and 0 Hz
    // means silence.
    EXPECT_EQ(platform.speaker[1].hz, 0);
}

TEST_F(LevelSetup, StartTuneOnlyWhenBothScoresAreZeroAndSoundIsOn) {
    struct Case {
        int32_t score1, score2;
        bool soundOn;
        bool tune;
    };
    for (const Case& c :
         {Case{0, 0, true, true}, Case{0, 10, true, false}, Case{10, 0, true, false}, Case{0, 0, false, false}}) {
        s.players[1].score = c.score1;
        s.players[2].score = c.score2;
        s.soundOn = c.soundOn;
        s.gameSpeed = 20;
        // The recordings and the clock add up over calls, so they are emptied or the previous case
        // would be counted again.
        platform.speaker.clear();
        platform.delays.clear();
        platform.now = 0;
        setupLevel(game);
        bool paused = std::count(platform.delays.begin(), platform.delays.end(), 3000) == 1;
        EXPECT_EQ(paused, !c.tune);
        EXPECT_EQ(tones().empty(), !c.tune);
        // At gameSpeed 20 the tune lasts 160 * 20 = 3200, which cannot be mistaken for the pause
        // of 3000 that replaces it.
        EXPECT_EQ(platform.now, c.tune ? 160 * 20 : 3000);
    }
}

TEST_F(LevelSetup, ReadyLabelGoesAndRow23DotsComeBack) {
    startLevel();
    for (int col = 10; col <= 25; ++col) {
        EXPECT_EQ(s.grid.at(col, 23), cellDot);
        // Cell centres lie at x = 16 * col + 4 and y = 12 * row + 12, so row 23 is at 288.
        EXPECT_EQ(pixel(16 * col + 4, 288), s.colours.colYellow) << "dot of column " << col;
    }
    for (int y = 279; y <= 297; ++y) {
        // ASSERT leaves the test at the first white pixel instead of reporting up to 2432 of them.
        for (int x = 208; x <= 335; ++x) ASSERT_NE(pixel(x, y), s.colours.colWhite) << x << "," << y;
    }
}

TEST_F(LevelSetup, PlayerDrawUsesTheLastLevelsCountForThePillBlink) {
    // The blink inside the player's draw reads tickCounter before it restarts:
    // remainder 12 shows the pills, 0 blanks them.
    for (int32_t previous : {12, 16}) {
        // Has to be set before startLevel, which ends with the counter at 0.
        s.tickCounter = previous;
        startLevel();
        uint8_t want = previous == 12 ? s.colours.colYellow : s.colours.colBlack;
        EXPECT_EQ(pixel(52, 24), want) << "pill (3, 1) after count " << previous;
        EXPECT_EQ(pixel(468, 336), want) << "pill (29, 27) after count " << previous;
    }
}

TEST_F(LevelSetup, PlayerOutOfTheGameIsNeitherDrawnNorGivenIcons) {
    s.players[1].lives = 4;
    s.players[2].lives = 0;
    s.players[2].x = 100;
    startLevel();
    EXPECT_EQ(s.players[2].x, 468);
    EXPECT_EQ(s.players[2].y, 192);
    int green = 0;
    // The comparison binds tighter than +=, so this adds 1 for a matching pixel. A single light
    // green one would mean that something of player 2 was drawn.
    for (uint8_t v : platform.framebuffer().pixels) green += v == s.colours.colLightGreen;
    EXPECT_EQ(green, 0);
    // Player 1's icons 1 to 3 stand at columns 17, 19 and 21; no fourth at 23.
    for (int col : {17, 19, 21}) EXPECT_EQ(pixel(8 * col + 3, 4), s.colours.colYellow) << "icon at " << col;
    // Four lives give three icons, two columns apart, so the place after column 21 stays black.
    EXPECT_EQ(pixel(8 * 23 + 3, 4), s.colours.colBlack);
    // Player 1 stands drawn at its start place.
    EXPECT_EQ(pixel(468, 168), s.colours.colYellow);
}

}  // namespace
}  // namespace zm::testing
