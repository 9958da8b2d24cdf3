// The eaten-ghost points and the bonus item: how long they show, and what their end erases.
#include "game/bonus.h"

#include <gtest/gtest.h>

#include "game/play_fixture.h"

namespace zm::testing {
namespace {

class BonusTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        startLevel();
    }

    bool anyLit(int x1, int y1, int x2, int y2) const {
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) {
                if (pixel(x, y) != 0) return true;
            }
        }
        return false;
    }

    // The bonus place's erase box.
    bool bonusPlaceLit() const { return anyLit(360, 171, 383, 189); }

    void blacken(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) platform.framebuffer().pixels[y * kScreenWidth + x] = 0;
        }
    }
};

TEST_F(BonusTest, IdleAfterLevelSetupUntilTheItemIsPut) {
    for (int i = 0; i < 300; ++i) updateBonus(game);
    EXPECT_FALSE(bonusPlaceLit());
    EXPECT_EQ(s.bonusTimer, 252);
}

// Nobody eats it: drawn 450 times, erased on the next call, and no label follows.
TEST_F(BonusTest, UneatenItemShowsFor450TicksAndGoesWithoutALabel) {
    s.bonusVisible = true;
    s.bonusTimer = 0;
    for (int i = 1; i <= 450; ++i) {
        updateBonus(game);
        ASSERT_TRUE(s.bonusVisible);
        ASSERT_EQ(s.bonusTimer, i);
    }
    EXPECT_TRUE(bonusPlaceLit());
    updateBonus(game);
    EXPECT_FALSE(s.bonusVisible);
    EXPECT_EQ(s.bonusTimer, 500);
    EXPECT_FALSE(bonusPlaceLit());
    for (int i = 0; i < 200; ++i) updateBonus(game);
    EXPECT_FALSE(bonusPlaceLit());
}

// Eaten on the tick of its 450th drawing: the label follows for 150 ticks, then goes.
TEST_F(BonusTest, EatenItemGivesWayToTheLabelFor150Ticks) {
    s.bonusVisible = true;
    s.bonusTimer = 0;
    for (int i = 0; i < 450; ++i) updateBonus(game);
    // What the player's step does on eating it.
    s.bonusVisible = false;
    s.bonusTimer = 0;
    for (int i = 1; i <= 150; ++i) {
        blacken(360, 171, 383, 189);  // a figure passed over it
        updateBonus(game);
        ASSERT_EQ(s.bonusTimer, i);
        ASSERT_TRUE(bonusPlaceLit()) << "label drawn again on call " << i;
    }
    updateBonus(game);
    EXPECT_EQ(s.bonusTimer, 500);
    EXPECT_FALSE(bonusPlaceLit());
}

TEST_F(BonusTest, SecondItemWhileTheFirstShowsRestartsItsTime) {
    s.bonusVisible = true;
    s.bonusTimer = 0;
    for (int i = 0; i < 300; ++i) updateBonus(game);
    s.bonusTimer = 0;  // the 230th dot
    for (int i = 0; i < 450; ++i) updateBonus(game);
    EXPECT_TRUE(s.bonusVisible);
    updateBonus(game);
    EXPECT_FALSE(s.bonusVisible);
}

// Points drawn on 150 calls, erased on the next one with the box that fits their alignment,
// and the dots of the five cells around brought back.
TEST_F(BonusTest, GhostPointsEraseByAlignmentAndRestoreTheDotsAround) {
    struct Case {
        int16_t x;
        bool wide;
    };
    for (Case c : {Case{104, true}, Case{100, false}}) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x);
        startLevel();
        // Row 5 at x = 100 is cell (6, 5): dots left, right, and in its own cell; (6, 4) and
        // (6, 6) are walls. The dot at (5, 5) is eaten, to see that open cells stay empty.
        const int16_t y = 72;
        s.grid.at(5, 5) = cellOpen;
        blacken(82, 70, 86, 74);
        GhostSlot& g = s.ghosts[2];
        g.pointsX = c.x;
        g.pointsY = y;
        g.pointsValue = 8;
        g.pointsTimer = 0;
        for (int i = 1; i <= 150; ++i) {
            if (i == 150) blacken(c.x - 16, y - 9, c.x + 15, y + 9);
            updateGhostPoints(game);
            ASSERT_EQ(g.pointsTimer, i);
        }
        EXPECT_EQ(s.currentGhost, 4);
        EXPECT_TRUE(anyLit(c.x - 16, y - 9, c.x + 15, y + 9)) << "drawn on its 150th tick";
        // Something the wide box covers and the narrow one does not.
        platform.framebuffer().pixels[y * kScreenWidth + c.x - 14] = 7;
        updateGhostPoints(game);
        EXPECT_EQ(g.pointsTimer, 220);
        EXPECT_EQ(pixel(c.x - 14, y) == 0, c.wide);
        const int16_t col = static_cast<int16_t>((c.x - 4) / 16);
        for (int16_t cc : {static_cast<int16_t>(col), static_cast<int16_t>(col + 1)}) {
            EXPECT_EQ(pixel(16 * cc + 4, y), s.colours.colYellow) << "dot of column " << cc;
        }
        EXPECT_EQ(pixel(84, y), 0);  // the eaten dot of (5, 5) stays away
        // Idle from now on: nothing drawn any more.
        blacken(c.x - 16, y - 9, c.x + 15, y + 9);
        for (int i = 0; i < 5; ++i) updateGhostPoints(game);
        EXPECT_FALSE(anyLit(c.x - 16, y - 9, c.x + 15, y + 9));
    }
}

TEST_F(BonusTest, AFreshEatingRestartsTheCountMidDisplay) {
    GhostSlot& g = s.ghosts[1];
    g.pointsX = 100;
    g.pointsY = 72;
    g.pointsValue = 2;
    g.pointsTimer = 0;
    for (int i = 0; i < 100; ++i) updateGhostPoints(game);
    g.pointsTimer = 0;
    for (int i = 0; i < 150; ++i) updateGhostPoints(game);
    EXPECT_EQ(g.pointsTimer, 150);
    updateGhostPoints(game);
    EXPECT_EQ(g.pointsTimer, 220);
}

}  // namespace
}  // namespace zm::testing
