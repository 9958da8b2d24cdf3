#include "game/ghosts.h"

#include "game/dots.h"
#include "game/game.h"
#include "game/ghost_drawing.h"
#include "game/ghost_states.h"
#include "game/maze_grid.h"
#include "game/random.h"

namespace zm {

namespace {

// The tunnel column (leaving ghosts become maze ghosts at the door, kDoorX).
constexpr int16_t kTunnelX = 276;
// The house row, the cell in front of the door, and the ends of the ghosts' bobbing inside.
constexpr int16_t kHouseRowY = 180;
constexpr int16_t kDoorFrontX = 180;
constexpr int16_t kBobTopY = 144;
constexpr int16_t kBobBottomY = 216;
// Eyes entering the house turn into a leaving ghost here.
constexpr int16_t kHouseTurnX = 244;
// Maze ghosts on the house row from the door to the ring cell (23, 14) never turn back.
constexpr int16_t kNoReverseFromX = 181;
constexpr int16_t kNoReverseToX = 372;

bool isFrightened(uint8_t state) {
    return ghostCondition(state) == kGhostFrightened || ghostCondition(state) == kGhostFlashing;
}
bool oddTick(const GameState& s) { return s.tickCounter % 2 != 0; }
int sign(int v) { return (v > 0) - (v < 0); }

bool isOpen(const GameState& s, int col, int row) { return !s.grid.isWall(col, row); }

// Ghosts 1 and 3 hunt player 2, ghosts 2 and 4 player 1; a player who is out leaves them to the other.
uint8_t ghostsPlayer(const GameState& s, uint8_t ghost) {
    uint8_t p = (ghost % 2 == 1) ? 2 : 1;
    if (s.players[p].lives == 0) p = static_cast<uint8_t>(3 - p);
    return p;
}

// The wanted direction for the current ghost's decision, with the state changes the decision makes.
void wantAndChangeState(GameState& s, int& wantX, int& wantY) {
    GhostSlot& g = s.ghost();
    const PlayerSlot& p = s.player();
    const int32_t tick = s.tickCounter;
    switch (g.state) {
        case kGhostChasing:
            wantX = p.x - g.x;
            wantY = p.y - g.y;
            if (tick < s.scatterEndTick) g.state = kGhostScattering;
            break;
        case kGhostFrightened:
        case kGhostFlashing:
            wantX = g.x - p.x;
            wantY = g.y - p.y;
            if (s.flashStartTick < tick) g.state = kGhostFlashing;
            if (s.frightEndTick < tick) g.state = kGhostChasing;
            break;
        case kGhostScattering:
            wantX = -1;
            wantY = -1;
            if (tick > s.scatterEndTick) g.state = kGhostChasing;
            break;
        case kGhostEyes:
            wantX = kDoorFrontX - g.x;
            wantY = kHouseRowY - g.y;
            if (wantX == 0 && wantY == 0) {
                g.state = kGhostEyesEntering;
                wantX = 1;
            }
            break;
        case kGhostInHouse:
        case kGhostInHouseFrightened:
        case kGhostInHouseFlashing:
            wantX = 0;
            wantY = g.dy;
            if (g.y == kBobTopY || g.y == kBobBottomY) wantY = kHouseRowY - g.y;
            // With no fright running, a ghost in the house passes through flashing and straight back.
            if (s.flashStartTick < tick) g.state = kGhostInHouseFlashing;
            if (s.frightEndTick < tick) g.state = kGhostInHouse;
            if (g.releaseTick < tick) g.state = static_cast<uint8_t>(g.state - kGhostInHouse + kGhostLeaving);
            break;
        case kGhostLeaving:
        case kGhostLeavingFrightened:
        case kGhostLeavingFlashing:
            wantX = 0;
            wantY = kHouseRowY - g.y;
            if (wantY == 0) wantX = -1;
            if (s.flashStartTick < tick && g.state == kGhostLeavingFrightened) g.state = kGhostLeavingFlashing;
            if (s.frightEndTick < tick) g.state = kGhostLeaving;
            break;
        case kGhostEyesEntering:
            wantX = 1;
            wantY = 0;
            if (g.x == kHouseTurnX) g.state = kGhostLeaving;
            break;
        default:
            wantX = 0;
            wantY = 0;
            break;
    }
}

void setDirection(Game& game, int wantX, int wantY) {
    GameState& s = game.state;
    GhostSlot& g = s.ghost();
    if (g.state >= kGhostInHouse) {
        // House states go where they want, through the door cells the grid holds as walls.
        g.dx = static_cast<int8_t>(wantX);
        g.dy = static_cast<int8_t>(wantY);
    } else if (isFrightened(g.state) && oddTick(s)) {
        // Half speed: a frightened ghost keeps its way on odd ticks.
    } else {
        chooseGhostDirection(game, wantX, wantY);
    }
}

}  // namespace

void moveGhost(Game& game) {
    GameState& s = game.state;
    GhostSlot& g = s.ghost();
    if (g.step % 2 != 0 && g.dx != 0) {
        game.screen.eraseBlock32(g.x, g.y);
    } else {
        game.screen.eraseBlock24(g.x, g.y);
    }
    // The erase may have taken a bite out of the dot the ghost just passed.
    game.screen.setColour(s.colours.colYellow);
    int16_t behindCol = cellColumn(static_cast<int16_t>(g.x - 12 * g.dx));
    int16_t behindRow = cellRow(static_cast<int16_t>(g.y - 9 * g.dy));
    if (s.grid.isDot(behindCol, behindRow)) placeDot(game, behindCol, behindRow);

    if (isFrightened(g.state) && oddTick(s)) return;

    g.x = static_cast<int16_t>(g.x + 4 * g.dx);
    g.y = static_cast<int16_t>(g.y + 3 * g.dy);
    // Near both tunnel mouths a ghost creeps one pixel a step, so that the wrap by 328
    // brings it out on a cell centre.
    if (g.x == kTunnelX && g.dy == 1 && (g.y < 51 || g.y > 314)) g.y = static_cast<int16_t>(g.y - 2);
    if (g.x == kTunnelX && g.dy == -1 && (g.y < 46 || g.y > 309)) g.y = static_cast<int16_t>(g.y + 2);
    g.step = static_cast<int8_t>(g.step + g.dx + g.dy);
}

void steerGhosts(Game& game) {
    GameState& s = game.state;
    for (uint8_t ghost = 1; ghost <= 4; ++ghost) {
        s.currentGhost = ghost;
        // Drawn again over the players, who moved after the ghosts.
        drawGhost(game);
        if (s.ghost().step != 0) continue;

        s.currentPlayer = ghostsPlayer(s, ghost);
        int wantX = 0;
        int wantY = 0;
        wantAndChangeState(s, wantX, wantY);
        setDirection(game, sign(wantX), sign(wantY));

        GhostSlot& g = s.ghost();
        if (g.x == kDoorX && g.state >= kGhostLeaving) g.state = static_cast<uint8_t>(g.state - kGhostLeaving);
    }
}

void chooseGhostDirection(Game& game, int& wantX, int& wantY) {
    GameState& s = game.state;
    GhostSlot& g = s.ghost();
    const int col = cellColumn(g.x);
    const int row = cellRow(g.y);
    auto go = [&g](int dx, int dy) {
        g.dx = static_cast<int8_t>(dx);
        g.dy = static_cast<int8_t>(dy);
    };
    auto randomSign = [&s] { return 2 * randomBelow(s, 2) - 1; };

    const uint16_t r = randomBelow(s, 2);
    if ((r == 1 && wantX != 0) || wantY == 0) {
        if (isOpen(s, col + wantX, row) && g.dx != -wantX) return go(wantX, 0);
        if (wantY == 0) wantY = randomSign();
        if (isOpen(s, col, row + wantY) && g.dy != -wantY) return go(0, wantY);
        if (isOpen(s, col, row - wantY) && g.dy != wantY) return go(0, -wantY);
        // The maze has no dead ends: this way back is open whenever the others failed.
        return go(-wantX, 0);
    }
    if (isOpen(s, col, row + wantY) && g.dy != -wantY) return go(0, wantY);
    if (wantX == 0) wantX = randomSign();
    if (isOpen(s, col + wantX, row) && g.dx != -wantX) return go(wantX, 0);
    if (isOpen(s, col - wantX, row) && g.dx != wantX) return go(-wantX, 0);
    return go(0, -wantY);
}

void reverseGhost(Game& game) {
    GhostSlot& g = game.state.ghost();
    if (g.state >= kGhostEyes) return;
    if (g.y == kHouseRowY && g.x >= kNoReverseFromX && g.x <= kNoReverseToX) return;
    if (g.step == 0) {
        g.dx = 0;
        g.dy = 0;
        return;
    }
    g.dx = static_cast<int8_t>(-g.dx);
    g.dy = static_cast<int8_t>(-g.dy);
}

void startFright(Game& game) {
    GameState& s = game.state;
    if (s.soundOn) {
        for (int i = 5; i <= 15; ++i) {
            game.platform.sound(60 * i);
            game.platform.delay(s.gameSpeed / 2 + 7);
        }
    }
    s.player().score += 40;
    s.flashStartTick = s.tickCounter + s.frightSteadyTicks;
    s.frightEndTick = s.flashStartTick + s.frightFlashTicks;
    for (uint8_t ghost = 1; ghost <= 4; ++ghost) {
        s.currentGhost = ghost;
        GhostSlot& g = s.ghost();
        // Eyes stay eyes; everyone else becomes frightened where they are.
        if (ghostCondition(g.state) != kGhostEyes)
            g.state = static_cast<uint8_t>(ghostPlace(g.state) + kGhostFrightened);
        reverseGhost(game);
    }
    s.ghostPointsFactor = 1;
}

}  // namespace zm
