/*
 * Checks the player's pictures: their shape, their place and the colour they use. The place comes
 * from the byte column of x, so the low three bits of x have no effect, while y counts exactly.
 * The playing pictures use whatever colour is current, but the death frames select the player's
 * own, so a test must set a colour before drawing the former.
 */
#include "gfx/player_pictures.h"

#include <gtest/gtest.h>

#include "canvas.h"

namespace zm::testing {
namespace {

constexpr std::string_view kPlayerRightArt = R"(
.............#######....
..........#############.
........################
.......###############..
......##############....
......############......
.....###########........
.....#########..........
.....#######............
.....#########..........
.....###########........
......############......
......##############....
.......###############..
........################
..........#############.
.............#######....)";

// Hands over the player's colour but leaves the current one alone, so a test can tell which of the
// two a picture uses.
void drawFor(Canvas& c, int player, int x, int y, PlayerPicture picture) {
    drawPlayerPicture(c.game.screen, picture, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      c.game.state.players[player].colour);
}

TEST(PlayerPictures, MouthRightStandsSixteenLeftOfItsByteColumn) {
    for (int x : {200, 203, 207}) {
        Canvas c;
        c.game.screen.setColour(10);
        drawFor(c, 2, x, 100, PlayerPicture::playerRight);
        Expected want;
        // 200, 203 and 207 share byte column 25, which starts at 200; the art begins at 200 - 16 =
        // 184 and 100 - 8 = 92.
        want.art(184, 92, kPlayerRightArt, {{'#', 10}});
        EXPECT_TRUE(sameScreen(c.fb(), want)) << "x " << x;
    }
}

// The box is left, top, right, bottom, with both ends included.
struct SpanCase {
    PlayerPicture picture;
    int x;  // the box below is relative to b = 8 (x div 8) and y = 100
    std::array<int, 4> box;
};

// Each picture's lit pixels, placed by byte column: the low bits of x change nothing.
TEST(PlayerPictures, EveryPictureLandsOnItsPlaceByByteColumn) {
    const SpanCase cases[] = {
        {PlayerPicture::playerClosed, 204, {193, 92, 215, 108}}, {PlayerPicture::playerRight, 200, {189, 92, 207, 108}},
        {PlayerPicture::playerLeft, 200, {193, 92, 211, 108}},   {PlayerPicture::playerDown, 204, {193, 92, 215, 105}},
        {PlayerPicture::playerUp, 204, {193, 95, 215, 108}},     {PlayerPicture::deathSlump, 204, {194, 104, 214, 108}},
        {PlayerPicture::deathMound, 204, {201, 104, 207, 108}},  {PlayerPicture::deathBurst, 204, {195, 94, 213, 106}},
    };
    for (const auto& k : cases) {
        // The second x is the byte's second pixel, 201 for both 200 and 204, and must give the
        // same box.
        for (int x : {k.x, k.x - k.x % 8 + 1}) {
            Canvas c;
            c.game.screen.setColour(14);
            drawFor(c, 1, x, 100, k.picture);
            EXPECT_EQ(touchedBox(c.fb()), k.box) << "picture " << static_cast<int>(k.picture) << " x " << x;
        }
    }
}

TEST(PlayerPictures, DeathFramesSelectThePlayersColourTheOthersUseTheCurrentOne) {
    for (auto picture : {PlayerPicture::deathSlump, PlayerPicture::deathMound, PlayerPicture::deathBurst}) {
        Canvas c;
        c.game.screen.setColour(3);
        drawFor(c, 2, 204, 100, picture);
        EXPECT_EQ(c.game.screen.colour(), 10);
    }
    Canvas c;
    c.game.screen.setColour(9);
    drawFor(c, 2, 204, 100, PlayerPicture::playerClosed);
    EXPECT_EQ(c.at(204, 100), 9);
}

TEST(PlayerPictures, SlumpIsTheClosedDiscsBottomRowsAndTheLastFramesAreSymmetric) {
    Canvas closed;
    closed.game.screen.setColour(14);
    drawFor(closed, 1, 204, 100, PlayerPicture::playerClosed);
    Canvas slump;
    // No colour is set here because the slump selects player 1's 14 itself; the closed disc above
    // needed it set to match.
    drawFor(slump, 1, 204, 100, PlayerPicture::deathSlump);
    for (int y = 90; y <= 110; ++y) {
        for (int x = 190; x <= 220; ++x) {
            uint8_t want = y >= 104 ? closed.at(x, y) : kGround;
            ASSERT_EQ(slump.at(x, y), want) << x << "," << y;
        }
    }
    for (auto picture : {PlayerPicture::deathMound, PlayerPicture::deathBurst}) {
        Canvas c;
        drawFor(c, 1, 204, 100, picture);
        for (int y = 90; y <= 110; ++y) {
            // The mirror axis is x = 204, the middle of the boxes 201..207 and 195..213; 12 pixels
            // to each side reach past both.
            for (int d = 1; d <= 12; ++d) ASSERT_EQ(c.at(204 - d, y), c.at(204 + d, y)) << d << "," << y;
        }
    }
}

TEST(PlayerPictures, RowsBelowTheScreenDoNotShow) {
    Canvas c;
    c.game.screen.setColour(14);
    drawFor(c, 1, 276, 342, PlayerPicture::playerClosed);
    // 276 lies in the byte starting at 272, so the disc spans 272 - 7 to 272 + 15. Its rows would
    // be 334 to 350, and the last one is cut off.
    EXPECT_EQ(touchedBox(c.fb()), (std::array<int, 4>{265, 334, 287, 349}));
    EXPECT_EQ(c.game.screen.stray(), 0u);
}

}  // namespace
}  // namespace zm::testing
