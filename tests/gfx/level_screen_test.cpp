// A whole level-start screen, drawn the way level set-up draws it, plus a few figures in play.
// With ZM_GFX_PNG set to a path the screen is also saved there as a PNG, for a look by eye.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "canvas.h"
#include "game/ghost_drawing.h"
#include "game/ghost_states.h"
#include "game/maze_grid.h"
#include "gfx/labels.h"
#include "gfx/life_icons.h"
#include "gfx/maze_drawing.h"
#include "gfx/player_pictures.h"
#include "gfx/points_pictures.h"
#include "platform/display/frame_renderer.h"
#include "platform/display/png_file.h"

namespace zm::testing {
namespace {

// Draws in layers, each over the last: display mode, walls, labels, scores, dots, then the
// figures. The player labels take no colour, so they must follow drawWalls, which leaves white
// current.
void drawLevelStart(Game& game) {
    GameState& s = game.state;
    game.platform.setDisplayMode(s.colours.graphicsMode);
    initMazeGrid(game);
    drawWalls(game.screen, game.state.colours);
    drawPlayerLabel(game.screen, 1);
    drawPlayerLabel(game.screen, 67);
    drawDigit(game.screen, game.state.colours, 1, 7, 0);
    drawDigit(game.screen, game.state.colours, 2, 73, 0);
    drawHiScoreLabel(game.screen);
    drawPageLabel(game.screen);
    s.players[1].score = 1230;
    s.players[2].score = 40;
    s.hiScore = 10010;
    drawNumber(game.screen, game.state.colours, s.players[1].score + fullRedrawOffset, s.players[1].score, 9);
    drawNumber(game.screen, game.state.colours, s.players[2].score + fullRedrawOffset, s.players[2].score, 59);
    drawNumber(game.screen, game.state.colours, s.hiScore + fullRedrawOffset, s.hiScore, 36);
    game.screen.setColour(s.colours.colYellow);
    layDots(game);
    for (int p = 1; p <= 2; ++p)
        for (int i = 1; i <= 2; ++i) drawLifeIcon(game.screen, game.state.players[p].colour, p, i);
    drawLevelNumber(game.screen, game.state.colours, s.level);
    for (uint8_t p = 1; p <= 2; ++p) {
        // player() takes no index and follows currentPlayer, so this must be set before the
        // position is stored. The loop leaves player 2 current.
        s.currentPlayer = p;
        s.player().x = kPlayerStartX;
        s.player().y = playerStartY(p);
        game.screen.setColour(s.player().colour);
        drawPlayerPicture(game.screen, PlayerPicture::playerClosed, s.player().x, s.player().y, s.player().colour);
    }
    for (uint8_t g = 1; g <= 4; ++g) {
        s.currentGhost = g;
        GhostSlot& ghost = s.ghost();
        // Ghosts 1 to 4 stand at x 324, 292, 260 and 228 and at y 180, 183, 186 and 189. Odd
        // ghosts move down and even ones up, with steps 0 to 3, so that the four pictures differ.
        ghost.x = static_cast<int16_t>(356 - 32 * g);
        ghost.y = static_cast<int16_t>(177 + 3 * g);
        ghost.dy = g % 2 ? 1 : -1;
        ghost.step = static_cast<int8_t>(g - 1);
        ghost.state = kGhostInHouse;
        drawGhost(game);
    }
    // The two blocks overlap: 268 clears x 248..279 and 292 clears x 272..303, both over rows
    // 279..297. Erasing leaves black current, hence the white chosen before the label, which takes
    // no colour.
    game.screen.eraseBlock32(268, 288);
    game.screen.eraseBlock32(292, 288);
    game.screen.setColour(s.colours.colWhite);
    drawReadyLabel(game.screen, 31);
}

// Figures in play on the same screen: a frightened ghost, eyes, points, the bonus item, a
// player opening its mouth.
void drawSomePlay(Game& game) {
    GameState& s = game.state;
    game.screen.eraseBlock24(148, 72);
    drawGhostPoints(game.screen, game.state.colours, 16, 148, 72);
    // Clears x 72..95, rows 147..165. The mono test reads two pixels of the ghost drawn here, so
    // moving it means changing that test too.
    game.screen.eraseBlock24(84, 156);
    s.currentGhost = 1;
    s.ghost() = GhostSlot{.x = 84, .y = 156, .dx = 0, .dy = -1, .step = -2, .state = kGhostFrightened};
    drawGhost(game);
    game.screen.eraseBlock24(372, 72);
    // Ghost 1's slot is used again: the frightened picture is already on the screen, and only the
    // state is replaced.
    s.ghost() = GhostSlot{.x = 372, .y = 72, .dx = 1, .dy = 0, .step = 0, .state = kGhostEyes};
    drawGhost(game);
    drawBonusItem(game.screen, game.state.colours, 1);
    game.screen.eraseBlock32(556, 24);
    s.currentPlayer = 1;
    s.player().x = 556;
    s.player().y = 24;
    game.screen.setColour(s.player().colour);
    drawPlayerPicture(game.screen, PlayerPicture::playerRight, s.player().x, s.player().y, s.player().colour);
}

// The suffix keeps the two tests from writing the same file: /tmp/level gives /tmp/level.png and
// /tmp/level_mono.png. Once a path is set, a failed write fails the test.
void savePngIfAsked(const Platform& platform, const char* suffix) {
    const char* path = std::getenv("ZM_GFX_PNG");
    if (path == nullptr) return;
    RgbImage image;
    renderDisplay(platform, false, image);
    std::string error;
    EXPECT_TRUE(writePng(image, std::string(path) + suffix + ".png", error)) << error;
}

TEST(LevelScreen, ColourPlayUsesOnlyTheSchemesColours) {
    Canvas c('c');
    drawLevelStart(c.game);
    drawSomePlay(c.game);
    savePngIfAsked(c.platform, "");
    int used[16] = {};
    for (uint8_t p : c.fb().pixels) ++used[p];
    // Colour 7 is kGround, so its zero count also shows that nothing is left of the canvas's first
    // fill. Colour 6 is in neither list and may appear or not.
    for (int i : {3, 7, 8, 11, 13}) EXPECT_EQ(used[i], 0) << i;
    for (int i : {0, 1, 2, 4, 5, 9, 10, 12, 14, 15}) EXPECT_GT(used[i], 0) << i;
    EXPECT_EQ(c.game.screen.stray(), 0u);
}

TEST(LevelScreen, MonoPlayIsWhiteOnBlackWithTheFrightenedMouthStillShowing) {
    Canvas c('m');
    drawLevelStart(c.game);
    drawSomePlay(c.game);
    savePngIfAsked(c.platform, "_mono");
    // With two values left, the mouth can show only as black against white, which the two pixels
    // below check one above the other.
    for (uint8_t p : c.fb().pixels) ASSERT_TRUE(p == 0 || p == 15);
    EXPECT_EQ(c.at(79, 159), 0);  // the mouth of the frightened ghost at (84, 156)
    EXPECT_EQ(c.at(79, 160), 15);
}

}  // namespace
}  // namespace zm::testing
