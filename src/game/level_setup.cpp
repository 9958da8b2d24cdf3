#include "game/level_setup.h"

#include "game/dots.h"
#include "game/game.h"
#include "game/ghost_drawing.h"
#include "game/ghost_states.h"
#include "game/maze_grid.h"
#include "game/players.h"
#include "game/random.h"
#include "game/screen_places.h"
#include "gfx/labels.h"
#include "gfx/life_icons.h"
#include "gfx/maze_drawing.h"
#include "sound/tunes.h"

namespace zm {

namespace {

constexpr uint8_t kAllColourPlanes = 15;
// The pause in place of the level-start tune: every level but a fresh game's first, and that
// one too with the sound off.
constexpr int kSilentLevelStartMs = 3000;
constexpr int16_t kReadyRow = 23;
constexpr int16_t kReadyFirstColumn = 10;
constexpr int16_t kReadyLastColumn = 25;
constexpr uint8_t kNoPointsShown = 220;
// Any value of 150 or more with the item hidden shows nothing until the 150th dot.
constexpr uint16_t kIdleBonusTimer = 252;
constexpr uint8_t kNoSteeringKey = 'a';
// From this level on the fright lengths are drawn at random, from the level's own seed.
constexpr uint16_t kFirstRandomLevel = 10;

void drawTopBand(Game& game) {
    Screen& screen = game.screen;
    const GameState& s = game.state;
    drawPlayerLabel(screen, kPlayer1LabelColumn);
    drawPlayerLabel(screen, kPlayer2LabelColumn);
    drawDigit(screen, s.colours, 1, kPlayer1NumberColumn, 0);
    drawDigit(screen, s.colours, 2, kPlayer2NumberColumn, 0);
    drawHiScoreLabel(screen);
    drawPageLabel(screen);
    for (int p = 1; p <= 2; ++p) {
        int32_t score = s.players[p].score;
        drawNumber(screen, s.colours, score + fullRedrawOffset, score, scoreColumn(p));
    }
    drawNumber(screen, s.colours, s.hiScore + fullRedrawOffset, s.hiScore, kHiScoreColumn);
}

void drawLifeIcons(Game& game) {
    for (int p = 1; p <= 2; ++p) {
        const PlayerSlot& player = game.state.players[p];
        for (int i = 1; i <= player.lives - 1; ++i) drawLifeIcon(game.screen, player.colour, p, i);
    }
}

void placePlayers(Game& game) {
    GameState& s = game.state;
    for (uint8_t p = 1; p <= 2; ++p) {
        s.currentPlayer = p;
        PlayerSlot& player = s.players[p];
        player.shownScore = player.score;
        player.x = kPlayerStartX;
        player.y = playerStartY(p);
        player.dx = 0;
        player.dy = 0;
        // With no direction the odd step moves and eats nothing: it just draws the closed disc.
        if (player.lives > 0) playerStepOdd(game);
    }
}

void setDifficulty(GameState& s) {
    int32_t level = s.level;
    if (level >= 1 && level < kFirstRandomLevel) {
        s.frightSteadyTicks = 400 - 80 * level + 160 * ((level - 1) / 3);
        s.frightFlashTicks = 100 - 5 * level;
        s.scatterEndTick = 32 * (9 - level);
        return;
    }
    s.frightSteadyTicks = randomBelow(s, 70);
    s.frightFlashTicks = randomBelow(s, 40) + 40;
    s.scatterEndTick = 0;
}

uint8_t releaseTick(uint16_t level, int ghost) {
    if (level >= 1 && level <= 8) return static_cast<uint8_t>(10 * (8 - level) * (ghost - 1));
    return 0;
}

void placeGhosts(Game& game) {
    GameState& s = game.state;
    for (uint8_t g = 1; g <= 4; ++g) {
        s.currentGhost = g;
        GhostSlot& ghost = s.ghosts[g];
        // Side by side in the house, bobbing out of step with each other.
        ghost.x = static_cast<int16_t>(356 - 32 * g);
        ghost.y = static_cast<int16_t>(177 + 3 * g);
        ghost.dx = 0;
        ghost.dy = static_cast<int8_t>(g % 2 == 1 ? +1 : -1);
        ghost.step = static_cast<int8_t>(g - 1);
        ghost.state = kGhostInHouse;
        ghost.pointsTimer = kNoPointsShown;
        ghost.releaseTick = releaseTick(s.level, g);
        drawGhost(game);
    }
}

void showReady(Game& game) {
    GameState& s = game.state;
    Screen& screen = game.screen;
    screen.eraseBlock32(268, kLabelRowY);
    screen.eraseBlock32(292, kLabelRowY);
    screen.setColour(s.colours.colWhite);
    drawReadyLabel(screen, kReadyLabelColumn);
    // Only a fresh game has both scores at 0, so only its first level hears the tune.
    if (s.players[1].score == 0 && s.players[2].score == 0 && s.soundOn) {
        playLevelStartTune(game.platform, s.gameSpeed);
    } else {
        game.platform.delay(kSilentLevelStartMs);
    }
    for (int16_t x : {228, 260, 292, 324}) screen.eraseBlock32(x, kLabelRowY);
    screen.setColour(s.colours.colYellow);
    for (int16_t col = kReadyFirstColumn; col <= kReadyLastColumn; ++col) {
        if (s.grid.isDot(col, kReadyRow)) placeDot(game, col, kReadyRow);
    }
}

}  // namespace

void setupLevel(Game& game) {
    GameState& s = game.state;
    game.platform.noSound();
    setVideoMode(game, s.colours.graphicsMode);
    game.screen.setColourPlanes(kAllColourPlanes);
    drawWalls(game.screen, s.colours);  // leaves colWhite current for the labels
    drawTopBand(game);
    game.screen.setColour(s.colours.colYellow);
    layDots(game);  // raises the level: everything below uses the new number
    drawLifeIcons(game);
    s.randSeed = s.level;
    drawLevelNumber(game.screen, s.colours, s.level);
    // Drawn while tickCounter still holds the last level's count, which the pills' blink reads.
    placePlayers(game);
    s.bonusVisible = false;
    s.bonusTimer = kIdleBonusTimer;
    setDifficulty(s);
    placeGhosts(game);
    s.frightEndTick = 0;
    s.flashStartTick = 0;
    showReady(game);
    for (int p = 1; p <= 2; ++p) {
        s.players[p].step = 0;
        s.players[p].steerKey = kNoSteeringKey;
    }
    s.tickCounter = 0;
}

}  // namespace zm
