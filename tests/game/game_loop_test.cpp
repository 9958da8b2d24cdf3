/*
 * Runs whole ticks, and at the end a whole game, on a fake platform, then checks the state, the
 * pixels, the tones and the waits they leave. Most tests put the state just short of an event,
 * such as a counter wrap, a score of 10000 or the last dot, and let runTick carry it over. The
 * collision tests call checkCollisions directly at a fixed tick, so that distances and immunity
 * can be set exactly.
 */
#include "game/game_loop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <vector>

#include "game/ghost_states.h"
#include "game/state_dump.h"
#include "gfx/labels.h"
#include "play_fixture.h"

namespace zm::testing {
namespace {

// Sound is off by default here, so tones and their waits appear only in tests that switch it on.
class GameLoop : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        s.soundOn = false;
        startLevel();
    }
};

TEST_F(GameLoop, ReversalUsesTheCountBeforeItsIncrement) {
    // 300 and 800 both leave 300 modulo 500 and must reverse the ghost. 299 becomes 300 during the
    // tick, so it would reverse too if the incremented count were used.
    for (int32_t count : {299, 300, 301, 800}) {
        startLevel();
        // A chasing ghost between two cells of row 5, moving right, far from the players.
        GhostSlot& ghost = s.ghosts[1];
        // This gives x = 168, between the cell centres 164 and 180, and y = 72, the centre line of
        // row 5.
        ghost.x = 16 * 10 + 4 + 4;
        ghost.y = 12 * 5 + 12;
        ghost.dx = 1;
        ghost.dy = 0;
        ghost.step = 1;
        ghost.state = kGhostChasing;
        s.tickCounter = count;
        runTick(game);
        EXPECT_EQ(s.tickCounter, count + 1);
        EXPECT_EQ(ghost.dx, count % 500 == 300 ? -1 : 1) << "tickCounter " << count;
    }
}

// The wrap takes 200000 off the counter and off marks above 200000: 400001 becomes 200001, 250000
// becomes 50000 and 200001 becomes 1. The marks at 200000 and 150000 stay, which keeps them from
// going to zero or below.
TEST_F(GameLoop, CounterWrapLowersOnlyTheMarksAbove200000) {
    s.flashStartTick = 250000;
    s.frightEndTick = 200000;
    s.players[1].immuneUntil = 200001;
    s.players[2].immuneUntil = 150000;
    s.tickCounter = 399999;
    runTick(game);
    EXPECT_EQ(s.tickCounter, 400000) << "400000 itself is not above the wrap";
    EXPECT_EQ(s.flashStartTick, 250000);
    runTick(game);
    EXPECT_EQ(s.tickCounter, 200001);
    EXPECT_EQ(s.flashStartTick, 50000);
    EXPECT_EQ(s.frightEndTick, 200000);
    EXPECT_EQ(s.players[1].immuneUntil, 1);
    EXPECT_EQ(s.players[2].immuneUntil, 150000);
}

TEST_F(GameLoop, DoorMiddleIsRedrawnEveryTick) {
    // Blackens the column well beyond the door's middle, so that the white in rows 170 to 190 can
    // only come from this tick and row 160 shows where drawing stops.
    for (int y = 156; y <= 204; ++y) platform.framebuffer().pixels[y * kScreenWidth + 196] = 0;
    runTick(game);
    for (int y = 170; y <= 190; ++y) EXPECT_EQ(pixel(196, y), s.colours.colWhite) << y;
    EXPECT_EQ(pixel(196, 160), 0) << "only the middle is drawn";
}

TEST_F(GameLoop, ExtraLifeExactlyOncePerPlayerWithItsTwoTones) {
    struct Case {
        int player;
        int32_t shown, score;
        bool life;
    };
    // The life comes when the score reaches 10000 while the shown score is still below it. A jump
    // past the mark, 9990 to 11590, counts as well; 10000 to 10010 starts too late and 9999 falls
    // one short.
    const Case cases[] = {
        {1, 9990, 10000, true},   {1, 9990, 11590, true}, {2, 0, 250000, true},
        {1, 10000, 10010, false}, {2, 9980, 9999, false},
    };
    for (const Case& c : cases) {
        // A fresh game per case brings the lives back to 3, so an earlier award cannot affect the
        // next case.
        resetGame(game);
        startLevel();
        s.soundOn = true;
        // Makes the tick's own wait 0 ms, which is the leading 0 in the expected delays; the two
        // 50s belong to the tones.
        s.gameSpeed = 0;
        PlayerSlot& p = s.players[c.player];
        p.shownScore = c.shown;
        p.score = c.score;
        platform.speaker.clear();
        platform.delays.clear();
        runTick(game);
        EXPECT_EQ(p.lives, c.life ? 4 : 3) << "from " << c.shown << " to " << c.score;
        EXPECT_EQ(p.shownScore, c.score);
        if (c.life) {
            EXPECT_EQ(tones(), (std::vector<int>{880, 1760}));
            EXPECT_EQ(platform.delays, (std::vector<int>{0, 50, 50}));
            EXPECT_EQ(platform.speaker.back().hz, 1760) << "the second tone is left on";
            // The new icon is number 3: column 21 for player 1, 52 for player 2.
            int col = c.player == 1 ? 21 : 52;
            EXPECT_EQ(pixel(8 * col + 3, 4), p.colour);
        }
        if (c.life) {
            // The shown score has caught up with the score by now, so this further gain no longer
            // passes the 10000 mark.
            p.score += 10000;
            runTick(game);
            EXPECT_EQ(p.lives, 4) << "no second life";
        }
    }
}

TEST_F(GameLoop, ExtraLifeToneIsSkippedWithSoundOff) {
    s.players[1].score = 10000;
    // The clock must not move at all, so neither a tone's wait nor a wait of the tick itself may
    // take time.
    int64_t before = platform.now;
    runTick(game);
    EXPECT_EQ(s.players[1].lives, 4);
    EXPECT_TRUE(tones().empty());
    EXPECT_EQ(platform.now, before);
}

// The top band as a full draw of these three numbers would leave it.
std::vector<uint8_t> topBand(Game& game) {
    std::vector<uint8_t> band;
    for (int y = 0; y <= 8; ++y) {
        // The byte columns where the three numbers start, the same as those given to drawNumber
        // below. Seven columns of 8 pixels are taken from each, 56 pixels per row.
        for (int col : {9, 36, 59}) {
            for (int x = 8 * col; x < 8 * (col + 7); ++x) band.push_back(game.platform.framebuffer().at(x, y));
        }
    }
    return band;
}

TEST_F(GameLoop, ScoresAndHighScoreShowTheirNewValues) {
    struct Case {
        int32_t hi, score1, score2, hiAfter;
    };
    // Player 2 beats the old high score in the first case. In the second both do, and player 2's
    // lower 800 must not replace 900. In the third neither reaches 5000.
    for (const Case& c : {Case{300, 500, 800, 800}, Case{300, 900, 800, 900}, Case{5000, 1230, 40, 5000}}) {
        resetGame(game);
        s.hiScore = c.hi;
        startLevel();
        s.players[1].score = c.score1;
        s.players[2].score = c.score2;
        runTick(game);
        EXPECT_EQ(s.hiScore, c.hiAfter);

        // The reference is drawn on a game of its own, so digits left over from the previous
        // values in the tested band show up as a difference.
        FakePlatform other;
        Game reference{other};
        reference.state.colours = s.colours;
        reference.platform.setDisplayMode(kColourGraphicsMode);
        drawNumber(reference.screen, reference.state.colours, c.score1 + fullRedrawOffset, c.score1, 9);
        drawNumber(reference.screen, reference.state.colours, c.hiAfter + fullRedrawOffset, c.hiAfter, 36);
        drawNumber(reference.screen, reference.state.colours, c.score2 + fullRedrawOffset, c.score2, 59);
        EXPECT_EQ(topBand(game), topBand(reference)) << c.score1 << " " << c.score2 << " over " << c.hi;
    }
}

// Records, at every wait, what the screen shows at two places.
class WatchingPlatform : public FakePlatform {
public:
    // The pixels are read before the wait is passed on, so an entry holds what the player sees
    // during that wait. Row 162 lies 6 above the centre of player 1's start place; row 192 is the
    // centre of player 2's.
    void delay(int ms) override {
        seen.push_back({ms, framebuffer().at(468, 162), framebuffer().at(468, 192)});
        FakePlatform::delay(ms);
    }
    struct Seen {
        int ms;
        uint8_t player1, player2Start;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
};

using LevelEnd = BasicPlayFixture<WatchingPlatform>;

TEST_F(LevelEnd, LastDotGivesTheLifeThenFlashesAndStartsLevel2) {
    s.soundOn = true;
    startLevel();
    for (int col = 0; col < kGridColumns; ++col) {
        for (int row = 0; row <= 28; ++row) {
            if (s.grid.at(col, row) == cellDot) s.grid.at(col, row) = cellOpen;
        }
    }
    // The cell's centre is (468, 156), one row above player 1's start place at (468, 168), so the
    // player gets there within a few ticks.
    s.grid.at(29, 12) = cellDot;
    // With 268 dots in the level, one more completes it. The score of 9990 makes the same dot
    // bring the extra life, so the order of the two events can be seen.
    s.dotsEaten = 267;
    s.players[1].score = s.players[1].shownScore = 9990;
    s.players[2].lives = 0;
    s.gameSpeed = 5;
    platform.typeKeys("e");
    runTick(game);
    runTick(game);
    // Player 2 is out: nothing is drawn at its start place, but its box is blackened.
    platform.framebuffer().pixels[192 * kScreenWidth + 468] = 15;
    // Only the third tick is recorded, the one that gives the life and ends the level.
    platform.seen.clear();
    platform.speaker.clear();
    runTick(game);

    const uint8_t yellow = s.colours.colYellow, green = s.colours.colLightGreen;
    // Seven waits of 500 ms make up the flashing. Player 2's marker of 15 is still there in the
    // first and gone from the second on, when the box is first blackened.
    const std::vector<WatchingPlatform::Seen> expected = {
        {5, 0, 0},                           // the tick's own wait (not looked at)
        {50, yellow, 15}, {50, yellow, 15},  // the extra life's tones
        {5, yellow, 15},                     // the flash's first wait
        {500, green, 15}, {500, 0, 0},      {500, yellow, 0}, {500, 0, 0}, {500, green, 0},
        {500, 0, 0},      {500, green, 0},  {3000, 0, 0},  // level 2's READY!! pause, no tune (not looked at)
    };
    // Must be an ASSERT, because the loop indexes seen by the length of expected.
    ASSERT_EQ(platform.seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(platform.seen[i].ms, expected[i].ms) << "wait " << i;
        if (i >= 1 && i + 1 < expected.size()) {
            EXPECT_EQ(platform.seen[i].player1, expected[i].player1) << "wait " << i;
            EXPECT_EQ(platform.seen[i].player2Start, expected[i].player2Start) << "wait " << i;
        }
    }
    EXPECT_EQ(tones(), (std::vector<int>{35, 880, 1760}));
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.dotsEaten, 0);
    int dots = 0;
    for (int col = 0; col < kGridColumns; ++col) {
        // Counts rows -1 and 29 too, beyond those emptied above, so a dot misplaced there would
        // spoil the total.
        for (int row = -1; row <= 29; ++row) dots += s.grid.at(col, row) == cellDot;
    }
    EXPECT_EQ(dots, 268);
    EXPECT_EQ(s.players[1].lives, 4);
    EXPECT_EQ(s.players[1].score, 10000);
    EXPECT_EQ(s.players[1].y, 168);
    EXPECT_EQ(s.tickCounter, 0);
}

class Collisions : public GameLoop {
protected:
    void SetUp() override {
        GameLoop::SetUp();
        s.tickCounter = 1000;
    }
    // Zeroing the movement leaves the ghost at rest, without a direction left over from the
    // level's start.
    GhostSlot& ghostAt(int g, int x, int y, uint8_t state) {
        GhostSlot& ghost = s.ghosts[g];
        ghost.x = static_cast<int16_t>(x);
        ghost.y = static_cast<int16_t>(y);
        ghost.state = state;
        ghost.dx = ghost.dy = ghost.step = 0;
        return ghost;
    }
};

// Distance is the sum of both offsets: (4, 4) gives 8 and touches, (5, 4) gives 9 and does not.
// Immunity lasts through its own tick, so at tick 1000 a mark of 1000 protects and 999 does not,
// yet an immune player can still eat. Across the tunnel, rows 24 and 345 meet only if x agrees
// closely.
TEST_F(Collisions, TouchByDistanceAndAcrossTheTunnelByGhostState) {
    enum Outcome { nothing, eaten, killed };
    struct Case {
        const char* what;
        uint8_t state;
        int playerX, playerY, ghostX, ghostY;
        int32_t immuneUntil;
        Outcome outcome;
    };
    const Case cases[] = {
        {"frightened at distance 8", kGhostFrightened, 468, 168, 472, 172, 0, eaten},
        {"frightened at distance 9", kGhostFrightened, 468, 168, 473, 172, 0, nothing},
        {"flashing, immunity running", kGhostFlashing, 468, 168, 468, 160, 1000, eaten},
        {"chasing, immune up to this tick", kGhostChasing, 468, 168, 468, 168, 1000, nothing},
        {"chasing, immunity over", kGhostChasing, 468, 168, 471, 168, 999, killed},
        {"scattering at distance 9", kGhostScattering, 468, 168, 459, 168, 0, nothing},
        {"scattering, touching", kGhostScattering, 468, 168, 461, 168, 0, killed},
        {"eyes", kGhostEyes, 468, 168, 468, 168, 0, nothing},
        {"in the house", kGhostInHouse, 468, 168, 468, 168, 0, nothing},
        {"eyes entering", kGhostEyesEntering, 468, 168, 468, 168, 0, nothing},
        {"leaving, frightened", kGhostLeavingFrightened, 468, 168, 468, 168, 0, nothing},
        {"across the tunnel", kGhostChasing, 276, 24, 276, 345, 0, killed},
        {"across the tunnel, off by 4", kGhostFrightened, 276, 24, 280, 345, 0, nothing},
    };
    for (const Case& c : cases) {
        resetGame(game);
        s.ghostPointsFactor = 1;
        startLevel();
        // Set after startLevel, so that the level's setup cannot change the tick that the immunity
        // marks are measured against.
        s.tickCounter = 1000;
        PlayerSlot& p = s.players[1];
        p.x = static_cast<int16_t>(c.playerX);
        p.y = static_cast<int16_t>(c.playerY);
        p.immuneUntil = c.immuneUntil;
        GhostSlot& ghost = ghostAt(1, c.ghostX, c.ghostY, c.state);
        checkCollisions(game);
        // A ghost that kills keeps its state; only an eaten one turns to eyes.
        EXPECT_EQ(ghost.state, c.outcome == eaten ? kGhostEyes : c.state) << c.what;
        EXPECT_EQ(p.score, c.outcome == eaten ? 200 : 0) << c.what;
        EXPECT_EQ(p.lives, c.outcome == killed ? 2 : 3) << c.what;
    }
}

// Ghosts are taken in order 1 to 4, against the player's position at that moment. Ghost 1 moves
// the player from (468, 72) to (468, 168) and grants immunity until 1000 + 70, which decides how
// the other three fare.
TEST_F(Collisions, AfterALostLifeTheRestOfTheTestMeetsTheStartPlace) {
    s.players[1].x = 468;
    s.players[1].y = 72;
    ghostAt(1, 468, 72, kGhostChasing);
    ghostAt(2, 468, 168, kGhostChasing);     // waiting at the start place: the player is immune by then
    ghostAt(3, 468, 168, kGhostFrightened);  // frightened at the start place: still eaten
    ghostAt(4, 468, 72, kGhostFrightened);   // where the player died: no longer touching
    checkCollisions(game);
    EXPECT_EQ(s.players[1].lives, 2);
    EXPECT_EQ(s.players[1].y, 168);
    EXPECT_EQ(s.players[1].immuneUntil, 1070);
    EXPECT_EQ(s.ghosts[3].state, kGhostEyes);
    EXPECT_EQ(s.ghosts[4].state, kGhostFrightened);
    EXPECT_EQ(s.players[1].score, 200);
}

TEST_F(Collisions, PlayerOutOfTheGameIsNotTested) {
    s.players[2].lives = 0;
    // Exactly on player 2's start place, so only the missing lives can keep the ghost from being
    // eaten.
    ghostAt(1, 468, 192, kGhostFrightened);
    checkCollisions(game);
    EXPECT_EQ(s.ghosts[1].state, kGhostFrightened);
    EXPECT_EQ(s.players[2].score, 0);
}

// The test takes player 1, then player 2 as the current player, whatever their lives: after
// it the dump shows player 2, also when player 2 (or both) has none left.
TEST_F(Collisions, TheDumpShowsPlayerTwoCurrentAfterTheTestWhateverTheLives) {
    const int lives[][2] = {{3, 3}, {3, 0}, {0, 3}, {0, 0}};
    for (const auto& l : lives) {
        s.players[1].lives = static_cast<int8_t>(l[0]);
        s.players[2].lives = static_cast<int8_t>(l[1]);
        // Put back before each pass; otherwise the 2 left by the previous one could hide a test
        // that no longer sets it.
        s.currentPlayer = 1;
        checkCollisions(game);
        const nlohmann::json dump = nlohmann::json::parse(stateDumpText(s));
        EXPECT_EQ(dump["currentPlayer"], 2) << "lives " << l[0] << " and " << l[1];
    }
}

// The chasing ghost stands on player 1's start place and player 2 is already out, so the first
// tick takes the last life and runGame returns after the label's 2500 ms.
TEST_F(GameLoop, LastLifeEndsTheGameWithTheGameOverLabel) {
    s.players[1].lives = 1;
    s.players[2].lives = 0;
    GhostSlot& ghost = s.ghosts[1];
    ghost.x = 468;
    ghost.y = 168;
    ghost.dx = ghost.dy = ghost.step = 0;
    ghost.state = kGhostChasing;
    runGame(game);
    EXPECT_TRUE(s.gameOver);
    EXPECT_EQ(s.tickCounter, 1) << "one tick";
    EXPECT_EQ(platform.delays.back(), 2500);
    int white = 0;
    for (int y = 279; y <= 297; ++y) {
        for (int x = 232; x <= 311; ++x) {
            uint8_t v = pixel(x, y);
            ASSERT_TRUE(v == 0 || v == s.colours.colWhite) << x << "," << y;
            white += v == s.colours.colWhite;
        }
    }
    EXPECT_GT(white, 0);
    // The label clears a box larger than its text: 5 rows above, 5 below and 8 pixels on the left
    // must be black, with no maze showing through.
    for (int y = 279; y <= 297; ++y) {
        for (int x = 232; x <= 311; ++x) {
            if (y < 284 || y > 292 || x < 240) {
                ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace zm::testing
