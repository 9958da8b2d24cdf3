#include "game/collisions.h"

#include "game/game.h"
#include "game/ghost_states.h"
#include "game/players.h"
#include "gfx/life_icons.h"
#include "gfx/player_pictures.h"

namespace zm {

namespace {

constexpr int kGhostBasePoints = 200;
constexpr uint8_t kGhostPointsFactorCap = 8;
constexpr int kDeathBurstHz = 22;
constexpr int kDeathBurstMs = 700;

// One falling sweep of the death: tones of 20 i Hz, each held for half a tick's delay.
// The waits run with the sound off too, so a death always lasts as long.
void deathSweep(Game& game, int from, int downTo) {
    GameState& s = game.state;
    for (int i = from; i >= downTo; --i) {
        if (s.soundOn) game.platform.sound(20 * i);
        game.platform.delay(s.gameSpeed / 2);
    }
}

}  // namespace

void eatGhost(Game& game) {
    GameState& s = game.state;
    if (s.soundOn) {
        for (int i = 10; i <= 30; ++i) {
            game.platform.sound(8 * i);
            game.platform.delay(s.gameSpeed / 2);
        }
    }
    GhostSlot& g = s.ghost();
    g.pointsX = g.x;
    g.pointsY = g.y;
    g.pointsTimer = 0;
    g.state = kGhostEyes;
    s.player().score += kGhostBasePoints * s.ghostPointsFactor;
    // The label shows the doubled factor before the cap, so the fourth ghost shows 1600.
    s.ghostPointsFactor = static_cast<uint8_t>(2 * s.ghostPointsFactor);
    g.pointsValue = s.ghostPointsFactor;
    if (s.ghostPointsFactor > kGhostPointsFactorCap) s.ghostPointsFactor = kGhostPointsFactorCap;
}

void playDeath(Game& game) {
    GameState& s = game.state;
    PlayerSlot& p = s.player();
    Screen& screen = game.screen;
    // The open mouth to the right reaches further left than the other pictures.
    if (p.dx == 1 && p.step != 0) {
        screen.eraseBlock32(p.x, p.y);
    } else {
        screen.eraseBlock24(p.x, p.y);
    }
    screen.setColour(p.colour);
    drawPlayerPicture(screen, PlayerPicture::playerClosed, p.x, p.y, p.colour);
    deathSweep(game, 35, 8);

    screen.eraseBlock24(p.x, p.y);
    screen.setColour(p.colour);
    drawPlayerPicture(screen, PlayerPicture::playerUp, p.x, p.y, p.colour);
    deathSweep(game, 30, 6);

    screen.eraseBlock24(p.x, p.y);
    drawPlayerPicture(screen, PlayerPicture::deathSlump, p.x, p.y, p.colour);
    deathSweep(game, 25, 4);

    screen.eraseBlock24(p.x, p.y);
    drawPlayerPicture(screen, PlayerPicture::deathMound, p.x, p.y, p.colour);
    deathSweep(game, 20, 2);

    screen.eraseBlock24(p.x, p.y);
    drawPlayerPicture(screen, PlayerPicture::deathBurst, p.x, p.y, p.colour);
    if (s.soundOn) game.platform.sound(kDeathBurstHz);
    game.platform.delay(kDeathBurstMs);

    screen.eraseBlock24(p.x, p.y);
    game.platform.noSound();
}

void loseLife(Game& game) {
    GameState& s = game.state;
    playDeath(game);
    PlayerSlot& p = s.player();
    p.lives = static_cast<int8_t>(p.lives - 1);
    // Back to the start place; the old steering key stays wanted.
    p.x = kPlayerStartX;
    p.y = playerStartY(s.currentPlayer);
    p.dx = 0;
    p.dy = 0;
    p.step = 0;
    if (p.lives > 0) {
        // The icon numbered by the lives now left goes: both its character cells on the top band.
        auto column = static_cast<uint16_t>(lifeIconColumn(s.currentPlayer, p.lives));
        game.screen.eraseCell(column);
        game.screen.eraseCell(static_cast<uint16_t>(column + 1));
        playerStepOdd(game);
    }
    if (s.players[1].lives == 0 && s.players[2].lives == 0) s.gameOver = true;
    p.immuneUntil = s.tickCounter + kImmunityTicks;
}

}  // namespace zm
