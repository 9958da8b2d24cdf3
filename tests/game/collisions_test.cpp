// Eating ghosts, the death with its sweeps, and losing a life.
#include "game/collisions.h"

#include <gtest/gtest.h>
#include <vector>

#include "game/ghost_states.h"
#include "game/ghosts.h"
#include "game/play_fixture.h"
#include "gfx/life_icons.h"

namespace zm::testing {
namespace {

class CollisionsTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        startLevel();
    }

    void eat(uint8_t player, uint8_t ghost) {
        s.currentPlayer = player;
        s.currentGhost = ghost;
        s.ghosts[ghost].state = kGhostFrightened;
        eatGhost(game);
    }

    int64_t totalDelay() const {
        int64_t ms = 0;
        for (int d : platform.delays) ms += d;
        return ms;
    }

    // Paints the top band's rows 0..8 in one colour, so that erased cells show as black.
    void paintTopBand(uint8_t colour) {
        for (int y = 0; y <= 8; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) platform.framebuffer().pixels[y * kScreenWidth + x] = colour;
        }
    }

    // The byte columns of the top band (rows 0..8) that are wholly black.
    std::vector<int> blackColumns() const {
        std::vector<int> cols;
        for (int col = 0; col < 80; ++col) {
            bool black = true;
            for (int y = 0; y <= 8 && black; ++y) {
                for (int x = 8 * col; x < 8 * col + 8; ++x) black = black && pixel(x, y) == 0;
            }
            if (black) cols.push_back(col);
        }
        return cols;
    }
};

TEST_F(CollisionsTest, FourGhostsAfterOnePillDoubleThePointsAndANewPillStartsAgain) {
    s.currentPlayer = 1;
    startFright(game);
    const int32_t afterPill = s.players[1].score;
    const int scores[] = {200, 400, 800, 1600};
    const int shown[] = {2, 4, 8, 16};
    int32_t total = afterPill;
    for (uint8_t g = 1; g <= 4; ++g) {
        s.ghosts[g].x = static_cast<int16_t>(100 + g);
        s.ghosts[g].y = static_cast<int16_t>(200 + g);
        eat(1, g);
        total += scores[g - 1];
        EXPECT_EQ(s.players[1].score, total) << "ghost " << int(g);
        EXPECT_EQ(s.ghosts[g].pointsValue, shown[g - 1]);
        EXPECT_EQ(s.ghosts[g].state, kGhostEyes);
        EXPECT_EQ(s.ghosts[g].pointsTimer, 0);
        EXPECT_EQ(s.ghosts[g].pointsX, 100 + g);
        EXPECT_EQ(s.ghosts[g].pointsY, 200 + g);
    }
    EXPECT_EQ(total - afterPill, 3000);
    EXPECT_EQ(s.ghostPointsFactor, 8);

    // Another pill: the next ghost is worth 200 again, and to the other player as well.
    s.currentPlayer = 2;
    startFright(game);
    const int32_t before = s.players[2].score;
    eat(2, 1);
    EXPECT_EQ(s.players[2].score, before + 200);
    EXPECT_EQ(s.ghosts[1].pointsValue, 2);
}

TEST_F(CollisionsTest, EatingAGhostSweepsUpWithSoundAndTakesNoTimeWithout) {
    s.gameSpeed = 9;
    s.ghostPointsFactor = 1;
    eat(1, 2);
    std::vector<int> sweep;
    for (int i = 10; i <= 30; ++i) sweep.push_back(8 * i);
    EXPECT_EQ(tones(), sweep);
    EXPECT_EQ(silencings(), 0);  // left sounding
    EXPECT_EQ(totalDelay(), 21 * 4);

    platform.speaker.clear();
    platform.delays.clear();
    s.soundOn = false;
    eat(1, 3);
    EXPECT_TRUE(platform.speaker.empty());
    EXPECT_EQ(totalDelay(), 0);
}

// The death lasts 94 half-tick waits and the 700 ms of the burst, sound or not.
TEST_F(CollisionsTest, DeathTimingWithAndWithoutSound) {
    struct Case {
        bool sound;
        uint8_t speed;
    };
    for (Case c : {Case{true, 0}, Case{true, 7}, Case{false, 7}, Case{false, 100}}) {
        SCOPED_TRACE(::testing::Message() << "sound " << c.sound << " speed " << int(c.speed));
        platform.speaker.clear();
        platform.delays.clear();
        s.soundOn = c.sound;
        s.gameSpeed = c.speed;
        s.currentPlayer = 1;
        playDeath(game);
        EXPECT_EQ(totalDelay(), 94 * (c.speed / 2) + 700);
        ASSERT_FALSE(platform.speaker.empty());
        EXPECT_EQ(platform.speaker.back().hz, 0);  // silenced at the end
        EXPECT_EQ(platform.speaker.back().ms, platform.now);
        if (c.sound) {
            std::vector<int> want;
            for (auto [from, to] : {std::pair{35, 8}, {30, 6}, {25, 4}, {20, 2}}) {
                for (int i = from; i >= to; --i) want.push_back(20 * i);
            }
            want.push_back(22);
            EXPECT_EQ(tones(), want);
        } else {
            EXPECT_EQ(platform.speaker.size(), 1u);
        }
    }
}

// Killed moving right half-way between two cells: the open mouth reaches 14 pixels left of
// the centre, where only the wide erase box goes.
TEST_F(CollisionsTest, DeathMovingRightClearsTheWideBox) {
    for (int dx : {1, -1}) {
        SCOPED_TRACE(::testing::Message() << "dx " << dx);
        PlayerSlot& p = s.players[1];
        p.x = 476;
        p.y = 168;
        p.dx = static_cast<int8_t>(dx);
        p.step = static_cast<int8_t>(2 * dx);
        platform.framebuffer().pixels[168 * kScreenWidth + 476 - 14] = 7;
        s.currentPlayer = 1;
        s.soundOn = false;
        playDeath(game);
        EXPECT_EQ(pixel(476 - 14, 168) == 0, dx == 1);
    }
}

// Icon i of player 1 stands at byte column 15 + 2i, of player 2 at 58 - 2i.
TEST_F(CollisionsTest, LosingALifeRemovesTheIconOfTheLivesLeft) {
    struct Case {
        uint8_t player;
        int8_t lives;
        std::vector<int> erased;
    };
    const Case cases[] = {
        {1, 3, {19, 20}},
        {2, 3, {54, 55}},
        {1, 4, {21, 22}},
        {2, 2, {56, 57}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "player " << int(c.player) << " lives " << int(c.lives));
        paintTopBand(7);
        PlayerSlot& p = s.players[c.player];
        p.lives = c.lives;
        p.x = 276;
        p.y = 72;
        p.dx = -1;
        p.step = -2;
        p.steerKey = 'e';
        s.currentPlayer = c.player;
        s.tickCounter = 1234;
        loseLife(game);
        EXPECT_EQ(blackColumns(), c.erased);
        EXPECT_EQ(p.lives, c.lives - 1);
        EXPECT_EQ(p.x, 468);
        EXPECT_EQ(p.y, 144 + 24 * c.player);
        EXPECT_EQ(p.dx, 0);
        EXPECT_EQ(p.dy, 0);
        EXPECT_EQ(p.step, 0);
        EXPECT_EQ(p.steerKey, 'e');  // the restarted player sets off the way it wanted
        EXPECT_EQ(p.immuneUntil, 1234 + 70);
        EXPECT_FALSE(s.gameOver);
        // Drawn again at the start place, in its own colour.
        EXPECT_EQ(pixel(468, 144 + 24 * c.player), p.colour);
    }
}

TEST_F(CollisionsTest, LastLifeRemovesNothingAndEndsTheGameOnlyWhenBothAreOut) {
    for (int8_t otherLives : {0, 2}) {
        SCOPED_TRACE(::testing::Message() << "other's lives " << int(otherLives));
        paintTopBand(7);
        s.gameOver = false;
        s.players[1].lives = 1;
        s.players[2].lives = otherLives;
        s.players[1].x = 84;
        s.players[1].y = 72;
        // Something at the start place shows whether the player was drawn there again.
        platform.framebuffer().pixels[168 * kScreenWidth + 468] = 7;
        s.currentPlayer = 1;
        s.tickCounter = 50;
        loseLife(game);
        EXPECT_TRUE(blackColumns().empty());
        EXPECT_EQ(s.players[1].lives, 0);
        EXPECT_EQ(pixel(468, 168), 7);
        EXPECT_EQ(s.gameOver, otherLives == 0);
        EXPECT_EQ(s.players[1].immuneUntil, 120);
    }
}

}  // namespace
}  // namespace zm::testing
