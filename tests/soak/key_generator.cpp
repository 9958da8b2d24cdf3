#include "soak/key_generator.h"

#include <algorithm>
#include <array>
#include <deque>

#include "game/ghost_states.h"

namespace zm::soak {

namespace {

// Up, left, right, down for each player.
constexpr std::array<std::array<uint8_t, 4>, 3> kSteerKeys = {
    {{0, 0, 0, 0}, {'e', 's', 'f', 'c'}, {'8', '4', '6', '2'}}};
constexpr std::array<int, 4> kStepX = {0, -1, 1, 0};
constexpr std::array<int, 4> kStepY = {-1, 0, 0, 1};
constexpr std::array<uint8_t, 16> kExtendedCodes = {72, 75, 77, 80, 71, 79, 73, 81, 82, 83, 59, 60, 61, 62, 67, 68};

bool walkable(const GameState& s, int col, int row) {
    return col >= 0 && col < kGridColumns && row >= 0 && row <= 28 && !s.grid.isWall(col, row) && !inHouse(col, row);
}

bool dangerous(uint8_t state) { return state == kGhostChasing || state == kGhostScattering; }
bool edible(uint8_t state) { return state == kGhostFrightened || state == kGhostFlashing; }

struct Cell {
    int col;
    int row;
};

Cell cellOf(int x, int y) { return {floorDiv(x - 4, 16), floorDiv(y - 12, 12)}; }

// The first step (0..3) of a shortest way from `from` to a cell that `goal` accepts, through
// cells that `blocked` does not refuse; -1 when there is none.
template <typename Goal, typename Blocked>
int firstStepTowards(const GameState& s, Cell from, Goal goal, Blocked blocked) {
    std::array<std::array<int8_t, 29>, kGridColumns> first{};
    for (auto& col : first) col.fill(-2);
    std::deque<Cell> queue;
    first[from.col][from.row] = -1;
    queue.push_back(from);
    while (!queue.empty()) {
        Cell c = queue.front();
        queue.pop_front();
        if ((c.col != from.col || c.row != from.row) && goal(c)) return first[c.col][c.row];
        for (int d = 0; d < 4; ++d) {
            Cell n{c.col + kStepX[d], c.row + kStepY[d]};
            if (!walkable(s, n.col, n.row) || first[n.col][n.row] != -2 || blocked(n)) continue;
            first[n.col][n.row] = static_cast<int8_t>(first[c.col][c.row] == -1 ? d : first[c.col][c.row]);
            queue.push_back(n);
        }
    }
    return -1;
}

}  // namespace

void KeyGenerator::newGame(SoakPlatform& platform) {
    gamesSeen_ = platform.gamesStarted();
    style_ = rng_.chance(250) ? Style::wander : Style::dots;
    budget_ = options_.minBudget + rng_.below(static_cast<int>(options_.maxBudget - options_.minBudget + 1));
}

ScriptKey KeyGenerator::junk() {
    for (;;) {
        auto ch = static_cast<uint8_t>(1 + rng_.below(255));
        if (ch != 'q') return {ch, 0};
    }
}

ScriptKey KeyGenerator::extendedKey() { return {0, kExtendedCodes[rng_.below(kExtendedCodes.size())]}; }

void KeyGenerator::noise(std::vector<ScriptKey>& keys) {
    // "+" three times as often as "-": the speed stays near 0 but gets pushed about.
    if (rng_.chance(15)) keys.push_back({static_cast<uint8_t>(rng_.below(4) == 0 ? '-' : '+'), 0});
    if (rng_.chance(3)) keys.push_back({static_cast<uint8_t>(rng_.chance(500) ? 'y' : 'Y'), 0});
    if (rng_.chance(8)) keys.push_back(extendedKey());
    if (rng_.chance(8)) keys.push_back(junk());
    if (rng_.chance(4)) keys.push_back({static_cast<uint8_t>("ESFCQ"[rng_.below(5)]), 0});
}

// Directions as numbered above: up, left, right, down; the reverse of d is 3 - d.
static int directionOf(const PlayerSlot& p) { return p.dy < 0 ? 0 : p.dx < 0 ? 1 : p.dx > 0 ? 2 : p.dy > 0 ? 3 : -1; }

void KeyGenerator::steer(SoakPlatform& platform, int player, std::vector<ScriptKey>& keys) {
    const GameState& s = platform.game()->state;
    const PlayerSlot& p = s.players[player];
    if (p.lives <= 0) return;
    const bool hunting = platform.gameTicks() > budget_;
    int direction = -1;
    if (style_ == Style::dots && !hunting) direction = fleeAhead(s, p);
    if (direction < 0 && p.step == 0) direction = chooseAtCentre(s, p, hunting);
    if (direction < 0) return;
    uint8_t key = kSteerKeys[player][direction];
    if (key != p.steerKey) keys.push_back({key, 0});
}

// A hunting ghost close ahead: turn back at once, between cells too.
int KeyGenerator::fleeAhead(const GameState& s, const PlayerSlot& p) {
    const int moving = directionOf(p);
    if (moving < 0) return -1;
    for (int g = 1; g <= 4; ++g) {
        const GhostSlot& gh = s.ghosts[g];
        int ax = gh.x - p.x, ay = gh.y - p.y;
        if (dangerous(gh.state) && std::abs(ax) + std::abs(ay) < 44 && ax * p.dx + ay * p.dy > 0) return 3 - moving;
    }
    return -1;
}

int KeyGenerator::chooseAtCentre(const GameState& s, const PlayerSlot& p, bool hunting) {
    if (style_ == Style::wander || rng_.chance(20)) {
        return rng_.chance(style_ == Style::wander ? 300 : 1000) ? rng_.below(4) : -1;
    }
    const Cell from = cellOf(p.x, p.y);
    auto ghostAt = [&s](Cell c, auto which) {
        for (int g = 1; g <= 4; ++g) {
            Cell at = cellOf(s.ghosts[g].x, s.ghosts[g].y);
            if (which(s.ghosts[g].state) && at.col == c.col && at.row == c.row) return true;
        }
        return false;
    };
    if (hunting) {
        return firstStepTowards(
            s, from, [&](Cell c) { return ghostAt(c, dangerous); }, [](Cell) { return false; });
    }
    // How many cells each cell lies from the nearest hunting ghost.
    std::array<std::array<int, 29>, kGridColumns> danger{};
    for (auto& col : danger) col.fill(1000);
    std::deque<Cell> queue;
    for (int g = 1; g <= 4; ++g) {
        Cell at = cellOf(s.ghosts[g].x, s.ghosts[g].y);
        if (dangerous(s.ghosts[g].state) && walkable(s, at.col, at.row)) {
            danger[at.col][at.row] = 0;
            queue.push_back(at);
        }
    }
    while (!queue.empty()) {
        Cell c = queue.front();
        queue.pop_front();
        for (int d = 0; d < 4; ++d) {
            Cell n{c.col + kStepX[d], c.row + kStepY[d]};
            if (!walkable(s, n.col, n.row) || danger[n.col][n.row] <= danger[c.col][c.row] + 1) continue;
            danger[n.col][n.row] = danger[c.col][c.row] + 1;
            queue.push_back(n);
        }
    }
    int direction = firstStepTowards(
        s, from, [&](Cell c) { return s.grid.isDot(c.col, c.row) || ghostAt(c, edible); },
        [&](Cell c) { return danger[c.col][c.row] <= 2; });
    if (direction >= 0) return direction;
    // No safe way to food: the open neighbour farthest from the ghosts.
    int best = -1;
    for (int d = 0; d < 4; ++d) {
        Cell n{from.col + kStepX[d], from.row + kStepY[d]};
        if (walkable(s, n.col, n.row) &&
            (best < 0 || danger[n.col][n.row] > danger[from.col + kStepX[best]][from.row + kStepY[best]])) {
            best = d;
        }
    }
    direction = best;
    return direction >= 0 ? direction : rng_.below(4);
}

void KeyGenerator::onDelay(SoakPlatform& platform, bool tickStart) {
    if (!tickStart) return;
    if (platform.gamesStarted() != gamesSeen_) newGame(platform);
    if (platform.gameTicks() > budget_ + options_.hangTicks) {
        throw SoakFailure("game " + std::to_string(gamesSeen_) + " has not ended after " +
                          std::to_string(platform.gameTicks()) + " ticks");
    }
    std::vector<ScriptKey> keys;
    if (quitInPlay_ && gamesSeen_ >= options_.games && platform.gameTicks() > budget_ / 2) {
        platform.type({{'q', 0}});
        return;
    }
    // Play at speed 0: each game starts at the calibrated speed, which "+" brings down.
    if (platform.gameTicks() < 20 && platform.game()->state.gameSpeed > 0) {
        keys.assign(std::min<int>(platform.game()->state.gameSpeed, KeyBuffer::kCapacity), ScriptKey{'+', 0});
        platform.type(keys);
        return;
    }
    for (int player = 1; player <= 2; ++player) steer(platform, player, keys);
    noise(keys);
    platform.type(keys);
}

void KeyGenerator::onKeyWait(SoakPlatform& platform, Phase phase) {
    std::vector<ScriptKey> keys;
    switch (phase) {
        case Phase::title:
            for (int n = rng_.below(4); n > 0; --n) {
                ScriptKey k =
                    rng_.chance(400) ? ScriptKey{static_cast<uint8_t>(rng_.chance(500) ? 'y' : 'Y'), 0} : junk();
                if (k.ch != 'c' && k.ch != 'm') keys.push_back(k);
            }
            keys.push_back({static_cast<uint8_t>(rng_.chance(700) ? 'c' : 'm'), 0});
            break;
        case Phase::prompt:
            nameBatches_ = 0;
            if (platform.gamesStarted() >= options_.games) {
                keys.push_back({static_cast<uint8_t>(rng_.chance(500) ? 'q' : 'Q'), 0});
                break;
            }
            for (int n = rng_.below(3); n > 0; --n) {
                ScriptKey k = rng_.chance(300) ? extendedKey() : junk();
                if (k.ch != 'Q' && k.ch != ' ' && k.code != 'q' && k.code != 'Q' && k.code != ' ') keys.push_back(k);
            }
            keys.push_back({' ', 0});
            break;
        case Phase::nameEntry: {
            for (int n = 1 + rng_.below(8); n > 0; --n) {
                int pick = rng_.below(10);
                if (pick < 6) {
                    keys.push_back({static_cast<uint8_t>(32 + rng_.below(224)), 0});  // 32..255
                } else if (pick < 8) {
                    keys.push_back(extendedKey());
                } else if (pick == 8) {
                    keys.push_back({8, 0});
                } else {
                    keys.push_back(junk());
                }
            }
            // Enter, sometimes at once, always after a few batches.
            if (++nameBatches_ > 3 || rng_.chance(350)) {
                keys.push_back({13, 0});
                nameBatches_ = 0;
            }
            break;
        }
        case Phase::other: throw SoakFailure("the program waits for a key where no screen asks for one");
    }
    platform.type(keys);
}

}  // namespace zm::soak
