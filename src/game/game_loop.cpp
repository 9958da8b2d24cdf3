#include "game/game_loop.h"

#include <cstdlib>

#include "game/bonus.h"
#include "game/collisions.h"
#include "game/game.h"
#include "game/ghost_drawing.h"
#include "game/ghost_states.h"
#include "game/ghosts.h"
#include "game/level_setup.h"
#include "game/maze_grid.h"
#include "game/players.h"
#include "game/screen_places.h"
#include "gfx/labels.h"
#include "gfx/life_icons.h"
#include "gfx/player_pictures.h"
#include "sound/tunes.h"

namespace zm {

namespace {

constexpr int32_t kReversalPeriod = 500;
constexpr int32_t kReversalPhase = 300;
constexpr int16_t kDoorMiddleTop = 170;
constexpr int16_t kDoorMiddleBottom = 190;
constexpr int kExtraLifeLowHz = 880;
constexpr int kExtraLifeHighHz = 1760;
constexpr int kExtraLifeToneMs = 50;
constexpr int kFlashWaitMs = 500;
// The pause in place of the game-over tune when the sound is off.
constexpr int kSilentGameOverMs = 2500;
constexpr int kTouchDistance = 9;
constexpr int kTunnelTouchDistance = 320;

void moveGhosts(Game& game) {
    for (uint8_t g = 1; g <= 4; ++g) {
        game.state.currentGhost = g;
        moveGhost(game);
        drawGhost(game);
    }
}

void movePlayers(Game& game) {
    GameState& s = game.state;
    for (uint8_t p = 1; p <= 2; ++p) {
        s.currentPlayer = p;
        if (s.players[p].lives > 0) movePlayer(game);
    }
}

void readKeys(Game& game) {
    for (uint8_t p = 1; p <= 2; ++p) {
        game.state.currentPlayer = p;
        handleKeys(game);
    }
}

void reverseGhosts(Game& game) {
    for (uint8_t g = 1; g <= 4; ++g) {
        game.state.currentGhost = g;
        reverseGhost(game);
    }
}

void lowerTickMark(int32_t& mark) {
    if (mark > kCounterWrapBy) mark -= kCounterWrapBy;
}

// Lowering the counter and every tick mark still ahead of it by the same amount keeps
// their distances; 200000 is a multiple of 500, so the reversal rhythm holds as well.
void advanceTickCounter(GameState& s) {
    ++s.tickCounter;
    if (s.tickCounter <= kCounterWrapAbove) return;
    s.tickCounter -= kCounterWrapBy;
    lowerTickMark(s.flashStartTick);
    lowerTickMark(s.frightEndTick);
    lowerTickMark(s.players[1].immuneUntil);
    lowerTickMark(s.players[2].immuneUntil);
}

void giveExtraLife(Game& game, int player) {
    GameState& s = game.state;
    PlayerSlot& p = s.players[player];
    drawLifeIcon(game.screen, p.colour, player, p.lives);
    ++p.lives;
    if (s.soundOn) {
        game.platform.sound(kExtraLifeLowHz);
        game.platform.delay(kExtraLifeToneMs);
        game.platform.sound(kExtraLifeHighHz);  // left on until the next silencing
        game.platform.delay(kExtraLifeToneMs);
    }
}

void updateScores(Game& game) {
    GameState& s = game.state;
    for (uint8_t player = 1; player <= 2; ++player) {
        s.currentPlayer = player;
        PlayerSlot& p = s.players[player];
        if (p.score != p.shownScore) {
            drawNumber(game.screen, s.colours, p.shownScore, p.score, scoreColumn(player));
            // shownScore follows score every tick, so this fires once per game however big the jump.
            if (p.shownScore < kExtraLifeScore && p.score >= kExtraLifeScore) giveExtraLife(game, player);
            p.shownScore = p.score;
        }
        if (p.score > s.hiScore) {
            drawNumber(game.screen, s.colours, s.hiScore, p.score, kHiScoreColumn);
            s.hiScore = p.score;
        }
    }
}

}  // namespace

void runTick(Game& game) {
    GameState& s = game.state;
    game.platform.delay(s.gameSpeed);
    moveGhosts(game);
    updateGhostPoints(game);
    updateBonus(game);
    // The ghosts' erase boxes blacken the door as they pass through it.
    game.screen.setColour(s.colours.colWhite);
    game.screen.drawVLine(kDoorX, kDoorMiddleTop, kDoorMiddleBottom);
    movePlayers(game);
    steerGhosts(game);
    readKeys(game);
    if (s.tickCounter % kReversalPeriod == kReversalPhase) reverseGhosts(game);
    advanceTickCounter(s);
    updateScores(game);
    if (s.dotsEaten == dotsPerLevel) {
        levelEndFlash(game);
        setupLevel(game);
    }
    checkCollisions(game);
}

namespace {

void drawFlashFigures(Game& game) {
    GameState& s = game.state;
    for (uint8_t p = 1; p <= 2; ++p) {
        s.currentPlayer = p;
        const PlayerSlot& player = s.players[p];
        if (player.lives > 0)
            drawPlayerPicture(game.screen, PlayerPicture::playerClosed, player.x, player.y, player.colour);
    }
}

// A player out of the game still has its box blackened, at its start place.
void eraseFlashFigures(Game& game) {
    for (int p = 1; p <= 2; ++p) {
        const PlayerSlot& player = game.state.players[p];
        game.screen.eraseBlock24(player.x, player.y);
    }
}

bool touches(const GhostSlot& ghost, const PlayerSlot& player) {
    int ay = std::abs(ghost.y - player.y);
    int ax = std::abs(ghost.x - player.x);
    // The second case is a pair on either side of the tunnel's vertical wrap.
    return ax + ay < kTouchDistance || (ay > kTunnelTouchDistance && ax == 0);
}

void showGameOver(Game& game) {
    GameState& s = game.state;
    for (int16_t x : {252, 280, 300}) game.screen.eraseBlock32(x, kLabelRowY);
    game.screen.setColour(s.colours.colWhite);
    drawGameOverLabel(game.screen, kGameOverLabelColumn);
    if (s.soundOn) {
        playGameOverTune(game.platform, s.gameSpeed);
    } else {
        game.platform.delay(kSilentGameOverMs);
    }
}

}  // namespace

void runGame(Game& game) {
    do {
        runTick(game);
    } while (!game.state.gameOver);
    showGameOver(game);
}

void levelEndFlash(Game& game) {
    GameState& s = game.state;
    Screen& screen = game.screen;
    Platform& platform = game.platform;
    uint8_t secondColour = s.players[2].colour;
    platform.delay(s.gameSpeed);
    screen.setColour(secondColour);
    drawFlashFigures(game);
    platform.noSound();
    platform.delay(kFlashWaitMs);
    eraseFlashFigures(game);
    platform.delay(kFlashWaitMs);
    screen.setColour(s.colours.colYellow);
    drawFlashFigures(game);
    platform.delay(kFlashWaitMs);
    eraseFlashFigures(game);
    platform.delay(kFlashWaitMs);
    screen.setColour(secondColour);
    drawFlashFigures(game);
    platform.delay(kFlashWaitMs);
    eraseFlashFigures(game);
    platform.delay(kFlashWaitMs);
    screen.setColour(secondColour);
    drawFlashFigures(game);
    platform.delay(kFlashWaitMs);
}

void checkCollisions(Game& game) {
    GameState& s = game.state;
    for (uint8_t p = 1; p <= 2; ++p) {
        // Each player in turn is the current one, a player without lives too.
        s.currentPlayer = p;
        // Lives are looked at once: all four ghosts meet the player even if one kills it.
        if (s.players[p].lives <= 0) continue;
        for (uint8_t g = 1; g <= 4; ++g) {
            s.currentGhost = g;
            if (!touches(s.ghosts[g], s.players[p])) continue;
            switch (s.ghosts[g].state) {
                case kGhostFrightened:
                case kGhostFlashing: eatGhost(game); break;
                case kGhostChasing:
                case kGhostScattering:
                    if (s.players[p].immuneUntil < s.tickCounter) loseLife(game);
                    break;
                default: break;  // eyes and ghosts in or leaving the house pass through
            }
        }
    }
}

}  // namespace zm
