#include "soak/steering.h"

#include <algorithm>
#include <cstdlib>

#include "game/maze_grid.h"

namespace zm::soak {

namespace {

constexpr int kPlayerStepsPerCell = 4;
// Cells this close to a hunting ghost are not walked through on the way to food...
constexpr int kKeepAwayCells = 2;
// ... nor those a hunting ghost could reach less than this many cells after the player.
constexpr int kLeadCells = 2;
// A hunting ghost this close ahead (in pixels, both axes together) turns the player back at once.
constexpr int kTurnBackPixels = 44;
// Frightened ghosts are food while this many ticks of fright are left and they are this near.
constexpr int32_t kEdibleTicksLeft = 60;
constexpr int kEdibleCells = 8;
// Ghosts this close to the end of a fright count as hunting already.
constexpr int32_t kFrightEndingTicks = 24;
// Player 1 eats the dots above this row first, player 2 those below (or the other way round).
constexpr int kHalfRow = 14;
// A fleeing player counts a cell nearer to itself than to the other player this many times.
constexpr int kOwnRoom = 3;
// No hunting ghost this near (in pixels, both axes together): a corridor is simply followed.
constexpr int kCalmPixels = 160;
// How far ahead a fleeing player looks, in cells.
constexpr int kFleeCells = 40;

bool huntsSoon(const GameState& s, const GhostSlot& g) {
    if (isDangerous(g.state)) return true;
    const bool frightened = g.state == kGhostFrightened || g.state == kGhostFlashing;
    return frightened && s.frightEndTick - s.tickCounter < kFrightEndingTicks;
}

bool isEdibleNear(const GameState& s, Cell c, Cell from) {
    if (s.frightEndTick - s.tickCounter < kEdibleTicksLeft) return false;
    if (std::abs(c.col - from.col) + std::abs(c.row - from.row) > kEdibleCells) return false;
    for (int g = 1; g <= 4; ++g) {
        const GhostSlot& gh = s.ghosts[g];
        if ((gh.state == kGhostFrightened || gh.state == kGhostFlashing) && cellAt(gh.x, gh.y) == c) return true;
    }
    return false;
}

// The way into the most room: the most cells the player reaches before any hunting ghost
// can, counting those nearer the other player (who draws ghosts of its own) for less. Each
// cell counts for the first way out of `from` that reaches it.
template <typename Blocked>
int flee(const GameState& s, int player, Cell from, const CellMap& danger, Blocked blocked) {
    const PlayerSlot& other = s.players[3 - player];
    const CellMap apart =
        other.lives > 0 ? distancesFrom(s.grid, std::array<Cell, 1>{cellAt(other.x, other.y)}) : CellMap(kFar);
    CellMap own;
    CellMap way(kNoDirection);
    SearchQueue<Cell, kCells> queue;
    own.at(from) = 0;
    for (int d = 0; d < 4; ++d) {
        Cell n = neighbour(from, d);
        if (!walkable(s.grid, n) || blocked(n) || danger.at(n) <= 1 || own.at(n) != kFar) continue;
        own.at(n) = 1;
        way.at(n) = static_cast<int16_t>(d);
        queue.push(n);
    }
    std::array<int, 4> room{};
    while (!queue.empty()) {
        Cell c = queue.pop();
        if (own.at(c) >= danger.at(c)) continue;
        room[static_cast<size_t>(way.at(c))] += own.at(c) < apart.at(c) ? kOwnRoom : 1;
        if (own.at(c) >= kFleeCells) continue;
        for (int e = 0; e < 4; ++e) {
            Cell m = neighbour(c, e);
            if (!walkable(s.grid, m) || own.at(m) != kFar || blocked(m)) continue;
            own.at(m) = static_cast<int16_t>(own.at(c) + 1);
            way.at(m) = way.at(c);
            queue.push(m);
        }
    }
    // With no room anywhere, the open way farthest from the ghosts.
    int best = kNoDirection;
    for (int d = 0; d < 4; ++d) {
        Cell n = neighbour(from, d);
        if (!walkable(s.grid, n)) continue;
        if (best == kNoDirection || room[static_cast<size_t>(d)] > room[static_cast<size_t>(best)] ||
            (room[static_cast<size_t>(d)] == room[static_cast<size_t>(best)] &&
             danger.at(n) > danger.at(neighbour(from, best)))) {
            best = d;
        }
    }
    return best;
}

// Which way out of a cell is tried first by the searches: drawn from the game's salt, so that
// games differ, and steady for 16 ticks.
int turnFor(const GameState& s, int player, const PlayerAim& aim) {
    uint32_t h = aim.salt * 2654435761u ^ static_cast<uint32_t>(s.tickCounter / 16) * 40503u ^
                 static_cast<uint32_t>(player) * 97u ^ s.level;
    h ^= h >> 13;
    return static_cast<int>((h * 2246822519u) >> 30);
}

bool isKept(const GameState& s, const PlayerAim& aim, Cell c) {
    if (aim.aim == Aim::hold) return s.grid.isDot(c.col, c.row);
    for (int i = 0; i < aim.keptCount; ++i) {
        if (c == aim.kept[static_cast<size_t>(i)]) return true;
    }
    return false;
}

int wayFrom(const GameState& s, int player, const PlayerAim& aim, Cell at, const CellMap& danger) {
    auto kept = [&](Cell c) { return isKept(s, aim, c); };
    int way = kNoDirection;
    if (aim.aim == Aim::dots || aim.aim == Aim::pill) {
        // A cell is out of the way when a hunting ghost may be there about as soon as the player.
        const CellMap own = distancesFrom(s.grid, std::array<Cell, 1>{at});
        auto near = [&](Cell c) {
            return !(c == at) && (danger.at(c) <= kKeepAwayCells || danger.at(c) - own.at(c) < kLeadCells);
        };
        if (aim.aim == Aim::pill) {
            // The safe way, or else straight there: the look ahead keeps the player alive.
            auto pill = [&](Cell c) { return c == aim.pill; };
            auto otherDot = [&](Cell c) { return s.grid.isDot(c.col, c.row) && !(c == aim.pill); };
            way = firstStepTowards(s.grid, at, pill, [&](Cell c) { return otherDot(c) || near(c); });
            if (way == kNoDirection) way = firstStepTowards(s.grid, at, pill, otherDot);
        } else {
            // Each player clears its own half first, so that the two draw their ghosts apart.
            auto food = [&](Cell c) { return s.grid.isDot(c.col, c.row) && !kept(c); };
            const bool top = (player == 1) != ((aim.salt & 1) != 0);
            auto mine = [&](Cell c) { return top ? c.row <= kHalfRow : c.row >= kHalfRow; };
            bool halfLeft = false;
            for (int col = 0; col < kGridColumns && !halfLeft; ++col) {
                for (int row = kFirstWalkRow; row <= kLastWalkRow && !halfLeft; ++row) {
                    halfLeft = food({col, row}) && mine({col, row});
                }
            }
            way = firstStepTowards(
                s.grid, at, [&](Cell c) { return (food(c) && (!halfLeft || mine(c))) || isEdibleNear(s, c, at); },
                [&](Cell c) { return kept(c) || near(c); }, turnFor(s, player, aim));
        }
    } else if (aim.aim == Aim::hunt) {
        way = firstStepTowards(
            s.grid, at, [&](Cell c) { return danger.at(c) == 0; }, [](Cell) { return false; });
    }
    if (way == kNoDirection) way = flee(s, player, at, danger, kept);
    return way;
}

// A hunting ghost close ahead between two cells.
bool ghostAhead(const GameState& s, const PlayerSlot& p) {
    for (int g = 1; g <= 4; ++g) {
        const GhostSlot& gh = s.ghosts[g];
        int ax = gh.x - p.x, ay = gh.y - p.y;
        if (isDangerous(gh.state) && std::abs(ax) + std::abs(ay) < kTurnBackPixels && ax * p.dx + ay * p.dy > 0) {
            return true;
        }
    }
    return false;
}

// In a corridor with no hunting ghost near and no kept dot ahead, the way on; otherwise kNoDirection.
int calmCorridor(const GameState& s, const PlayerSlot& p, const PlayerAim& aim, Cell at) {
    const int moving = directionOf(p.dx, p.dy);
    if (moving == kNoDirection) return kNoDirection;
    int on = kNoDirection;
    for (int d = 0; d < 4; ++d) {
        if (d == reverseOf(moving) || !walkable(s.grid, neighbour(at, d))) continue;
        if (on != kNoDirection) return kNoDirection;  // a junction
        on = d;
    }
    if (on == kNoDirection || isKept(s, aim, neighbour(at, on))) return kNoDirection;
    for (int g = 1; g <= 4; ++g) {
        const GhostSlot& gh = s.ghosts[g];
        if (huntsSoon(s, gh) && std::abs(gh.x - p.x) + std::abs(gh.y - p.y) < kCalmPixels) return kNoDirection;
    }
    return on;
}

}  // namespace

CellMap dangerMap(const GameState& s) {
    constexpr int kFree = 4;  // a standing ghost may go any way
    struct Step {
        Cell cell;
        int came;
    };
    std::array<std::array<std::array<int16_t, 5>, kLastWalkRow + 1>, kGridColumns> seen;
    for (auto& col : seen) {
        for (auto& cell : col) cell.fill(kFar);
    }
    CellMap danger;
    SearchQueue<Step, kCells * 5> queue;
    auto reach = [&](Cell c, int came, int16_t d) {
        if (!walkable(s.grid, c) || seen[c.col][c.row][came] != kFar) return;
        seen[c.col][c.row][came] = d;
        danger.at(c) = std::min(danger.at(c), d);
        queue.push({c, came});
    };
    for (int g = 1; g <= 4; ++g) {
        const GhostSlot& gh = s.ghosts[g];
        if (!huntsSoon(s, gh)) continue;
        const int moving = directionOf(gh.dx, gh.dy);
        Cell c = cellAt(gh.x, gh.y);
        if (moving == kNoDirection) {
            reach(c, kFree, 0);
            continue;
        }
        // Between two cells cellAt gives the one left of, or above, the ghost.
        Cell ahead = c;
        if (gh.step != 0 && (moving == 2 || moving == 3)) ahead = neighbour(c, moving);
        if (ahead.row <= 0) ahead = {kTunnelColumn, kLastWalkRow};
        if (ahead.row >= kLastWalkRow + 1) ahead = {kTunnelColumn, kFirstWalkRow};
        if (gh.step != 0 && walkable(s.grid, c) && !(c == ahead)) danger.at(c) = 0;
        reach(ahead, moving, 0);
    }
    while (!queue.empty()) {
        Step st = queue.pop();
        const auto d = static_cast<int16_t>(seen[st.cell.col][st.cell.row][st.came] + 1);
        for (int way = 0; way < 4; ++way) {
            if (st.came != kFree && way == reverseOf(st.came)) continue;
            reach(neighbour(st.cell, way), way, d);
        }
    }
    return danger;
}

bool decidesThisTick(const PlayerSlot& p, Cell& at) {
    if (p.dx == 0 && p.dy == 0) {
        at = cellAt(p.x, p.y);
        return true;
    }
    if (std::abs(p.step + p.dx + p.dy) != kPlayerStepsPerCell) return false;
    // One step on; the tunnel's outer rows lead to the other end.
    at = cellAt(p.x + 4 * p.dx, p.y + 3 * p.dy);
    if (at.col == kTunnelColumn && at.row == kFirstWalkRow - 1) at.row = kLastWalkRow;
    if (at.col == kTunnelColumn && at.row == kLastWalkRow + 1) at.row = kFirstWalkRow;
    return true;
}

Choice chooseWay(const GameState& s, int player, const PlayerAim& aim, DangerCache& danger) {
    const PlayerSlot& p = s.players[player];
    Choice choice;
    if (p.lives <= 0) return choice;
    if (decidesThisTick(p, choice.at)) {
        choice.decided = true;
        choice.direction = calmCorridor(s, p, aim, choice.at);
        if (choice.direction == kNoDirection) choice.direction = wayFrom(s, player, aim, choice.at, danger.get());
        return choice;
    }
    if (aim.aim != Aim::hunt && ghostAhead(s, p)) {
        choice.decided = true;
        choice.between = true;
        choice.direction = reverseOf(directionOf(p.dx, p.dy));
        choice.at = cellAt(p.x, p.y);
    }
    return choice;
}

Choice chooseWay(const GameState& s, int player, const PlayerAim& aim) {
    DangerCache danger(s);
    return chooseWay(s, player, aim, danger);
}

}  // namespace zm::soak
