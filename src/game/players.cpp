#include "game/players.h"

#include <array>

#include "game/bonus.h"
#include "game/dots.h"
#include "game/game.h"
#include "game/ghosts.h"
#include "game/maze_grid.h"
#include "gfx/player_pictures.h"
#include "platform/steering_keys.h"

namespace zm {

namespace {

struct SteeringKey {
    uint8_t key;
    uint8_t player;
    int8_t a;  // horizontal step of the wanted direction
    int8_t b;  // vertical step
};

// The steps of up, left, right and down.
constexpr std::array<std::array<int8_t, 2>, 4> kDirectionSteps{{{0, -1}, {-1, 0}, {+1, 0}, {0, +1}}};

// Player 1 steers with the letters, player 2 with the number pad's digits. Case matters:
// with Caps Lock on player 1 cannot steer.
constexpr std::array<SteeringKey, 8> kSteeringKeys = [] {
    std::array<SteeringKey, 8> keys{};
    for (int player = 1; player <= 2; ++player) {
        for (int d = 0; d < 4; ++d) {
            const auto [a, b] = kDirectionSteps[static_cast<size_t>(d)];
            keys[static_cast<size_t>(4 * (player - 1) + d)] = {static_cast<uint8_t>(steeringCharacter(player, d)),
                                                               static_cast<uint8_t>(player), a, b};
        }
    }
    return keys;
}();

const SteeringKey* findSteeringKey(uint8_t key) {
    for (const SteeringKey& k : kSteeringKeys) {
        if (k.key == key) return &k;
    }
    return nullptr;
}

constexpr uint8_t kMaxGameSpeed = 100;
// A "+" at 0 wraps the byte to 255; anything above this was such a wrap.
constexpr uint8_t kWrappedGameSpeed = 200;

constexpr uint16_t kFirstBonusDot = 150;
constexpr uint16_t kSecondBonusDot = 230;
constexpr int32_t kDotPoints = 10;
constexpr int kEvenDotHz = 25;
constexpr int kOddDotHz = 35;

// The bonus item's worth by level, in the same bands as its pictures.
struct BonusBand {
    uint16_t first;
    uint16_t last;
    int32_t points;
};
constexpr std::array<BonusBand, 6> kBonusBands{{
    {1, 1, 200},
    {2, 3, 500},
    {4, 5, 700},
    {6, 7, 1000},
    {8, 9, 1500},
    {10, 11, 2000},
}};
constexpr int32_t kLateBonusPoints = 2500;

// The tunnel: a player leaving row 1 upward comes back on row 27 and the other way round.
constexpr int16_t kWrapTopBelow = 18;
constexpr int16_t kWrapBottomAbove = 342;
constexpr int16_t kWrapDistance = 324;

void applyKey(Game& game, uint8_t key) {
    GameState& s = game.state;
    if (const SteeringKey* k = findSteeringKey(key)) {
        s.players[k->player].steerKey = key;
        return;
    }
    switch (key) {
        case '+': --s.gameSpeed; break;  // shorter delay, faster play
        case '-': ++s.gameSpeed; break;
        case 'y':
        case 'Y': s.soundOn = !s.soundOn; break;
        case 'q': quitProgram(game);
        default: break;  // everything else, "Q" included, is read and ignored
    }
}

void steerPlayer(Game& game, PlayerSlot& p) {
    const SteeringKey* wanted = findSteeringKey(p.steerKey);
    if (p.step != 0) {
        // Between two cells the player can only turn back; a turn across waits for the next cell.
        if (wanted == nullptr) return;
        if (p.dx != 0 && wanted->a != 0) p.dx = wanted->a;
        if (p.dy != 0 && wanted->b != 0) p.dy = wanted->b;
        return;
    }
    const MazeGrid& grid = game.state.grid;
    int col = cellColumn(p.x);
    int row = cellRow(p.y);
    if (wanted != nullptr && !grid.isWall(col + wanted->a, row + wanted->b)) {
        p.dx = wanted->a;
        p.dy = wanted->b;
    } else if (grid.isWall(col + p.dx, row + p.dy)) {
        p.dx = 0;
        p.dy = 0;
    }
}

bool ownsSound(const GameState& s) {
    uint8_t owner = s.players[1].lives > 0 ? 1 : 2;
    return s.currentPlayer == owner;
}

void advance(PlayerSlot& p) {
    p.x = static_cast<int16_t>(p.x + 4 * p.dx);
    p.y = static_cast<int16_t>(p.y + 3 * p.dy);
    p.step = static_cast<int8_t>(p.step + p.dx + p.dy);
}

void eatBonusItem(Game& game) {
    GameState& s = game.state;
    if (s.soundOn) {
        for (int i = 20; i <= 40; ++i) {
            game.platform.sound(8 * i);
            game.platform.delay(s.gameSpeed / 2);
        }
    }
    s.player().score += bonusValue(s.level);
    s.bonusVisible = false;
    s.bonusTimer = 0;
}

// Half-way into a cell the player eats what lies in it.
void eatDotAhead(Game& game) {
    GameState& s = game.state;
    PlayerSlot& p = s.player();
    auto col = cellColumn(static_cast<int16_t>(p.x + 8 * p.dx));
    auto row = cellRow(static_cast<int16_t>(p.y + 6 * p.dy));
    if (!s.grid.isDot(col, row)) return;
    if (s.soundOn) game.platform.sound(s.dotsEaten % 2 == 0 ? kEvenDotHz : kOddDotHz);
    // Drawn in the current colour: black after the erase, unless the pills' blink chose yellow.
    placeDot(game, col, row);
    s.grid.at(col, row) = cellOpen;
    ++s.dotsEaten;
    p.score += kDotPoints;
    if (s.dotsEaten == kFirstBonusDot || s.dotsEaten == kSecondBonusDot) {
        s.bonusVisible = true;
        s.bonusTimer = 0;
    }
    if (isPillCell(col, row)) startFright(game);
}

PlayerPicture movingPicture(const PlayerSlot& p) {
    if (p.dx == +1) return PlayerPicture::playerRight;
    if (p.dx == -1) return PlayerPicture::playerLeft;
    if (p.dy == +1) return PlayerPicture::playerDown;
    return PlayerPicture::playerUp;
}

}  // namespace

void handleKeys(Game& game) {
    GameState& s = game.state;
    PlayerSlot& own = s.player();
    if (own.step == 4 || own.step == -4) own.step = 0;
    while (game.platform.keyPressed()) {
        s.lastKey = game.platform.readKey();
        applyKey(game, s.lastKey);
    }
    if (s.gameSpeed > kWrappedGameSpeed) s.gameSpeed = 0;
    if (s.gameSpeed > kMaxGameSpeed) s.gameSpeed = kMaxGameSpeed;
    steerPlayer(game, s.players[1]);
    steerPlayer(game, s.players[2]);
}

void movePlayer(Game& game) {
    if (game.state.player().step % 2 != 0) {
        playerStepOdd(game);
    } else {
        playerStepEven(game);
    }
}

void playerStepEven(Game& game) {
    GameState& s = game.state;
    PlayerSlot& p = s.player();
    if (p.dx + p.dy == 0) {
        if (ownsSound(s)) game.platform.noSound();
        blinkPowerPills(game);
        game.screen.setColour(p.colour);
        drawPlayerPicture(game.screen, PlayerPicture::playerClosed, p.x, p.y, p.colour);
        return;
    }
    game.screen.setColour(s.colours.colBlack);
    game.screen.eraseBlock24(p.x, p.y);
    blinkPowerPills(game);
    advance(p);
    game.screen.setColour(p.colour);
    drawPlayerPicture(game.screen, movingPicture(p), p.x, p.y, p.colour);
}

void playerStepOdd(Game& game) {
    GameState& s = game.state;
    PlayerSlot& p = s.player();
    if (ownsSound(s)) game.platform.noSound();
    // The open mouth to the right reaches further left than the smaller erase box.
    if (p.dx == +1) {
        game.screen.eraseBlock32(p.x, p.y);
    } else {
        game.screen.eraseBlock24(p.x, p.y);
    }
    blinkPowerPills(game);
    if (p.y < kWrapTopBelow) {
        p.y = static_cast<int16_t>(p.y + kWrapDistance);
    } else if (p.y > kWrapBottomAbove) {
        p.y = static_cast<int16_t>(p.y - kWrapDistance);
    }
    advance(p);
    if (p.x == bonusPlaceX && p.y == bonusPlaceY && s.bonusVisible) eatBonusItem(game);
    if (p.step == 2 || p.step == -2) eatDotAhead(game);
    // The erase took the dot of the cell just left; standing, this is the player's own cell.
    game.screen.setColour(s.colours.colYellow);
    auto behindCol = static_cast<int16_t>(cellColumn(p.x) - p.dx);
    auto behindRow = static_cast<int16_t>(cellRow(p.y) - p.dy);
    if (s.grid.isDot(behindCol, behindRow)) placeDot(game, behindCol, behindRow);
    game.screen.setColour(p.colour);
    drawPlayerPicture(game.screen, PlayerPicture::playerClosed, p.x, p.y, p.colour);
}

int32_t bonusValue(uint16_t level) {
    for (const BonusBand& band : kBonusBands) {
        if (level >= band.first && level <= band.last) return band.points;
    }
    return kLateBonusPoints;
}

}  // namespace zm
