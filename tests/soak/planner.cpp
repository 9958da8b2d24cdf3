/*
 * Searches for keys that keep the bot's players out of trouble over a fixed number of ticks.
 * plan() plays the start state ahead on the lookahead copy, then grows a tree of plans, each made
 * of its parent's forced choices plus one more and replayed from that same start. The ticks of the
 * best outcome are kept, and next() hands them out in order until wantsPlan() asks for a fresh
 * plan. Every planned tick carries the snapshot expected at its start, so a real game can be
 * compared with the copy.
 */
#include "soak/planner.h"

#include <algorithm>

namespace zm::soak {

Snapshot snapshotOf(const GameState& s) {
    Snapshot n;
    n.tickCounter = s.tickCounter;
    n.level = s.level;
    n.dotsEaten = s.dotsEaten;
    n.randSeed = s.randSeed;
    for (int p = 1; p <= 2; ++p) {
        n.score[p] = s.players[p].score;
        n.x[p] = s.players[p].x;
        n.y[p] = s.players[p].y;
        n.step[p] = s.players[p].step;
        n.lives[p] = s.players[p].lives;
    }
    // Ghosts follow the players in the shared arrays, so ghost 1 is index 3 and ghost 4 is index
    // 6, while ghostState goes by the ghost's own number.
    for (int g = 1; g <= 4; ++g) {
        n.x[2 + g] = s.ghosts[g].x;
        n.y[2 + g] = s.ghosts[g].y;
        n.step[2 + g] = s.ghosts[g].step;
        n.ghostState[g] = s.ghosts[g].state;
    }
    return n;
}

std::string describeDifference(const Snapshot& expected, const Snapshot& seen) {
    auto figure = [](int i) { return i <= 2 ? "player " + std::to_string(i) : "ghost " + std::to_string(i - 2); };
    for (int i = 1; i <= 6; ++i) {
        if (expected.x[i] != seen.x[i] || expected.y[i] != seen.y[i] || expected.step[i] != seen.step[i]) {
            return figure(i) + " at (" + std::to_string(seen.x[i]) + ", " + std::to_string(seen.y[i]) + ") step " +
                   std::to_string(seen.step[i]) + ", not (" + std::to_string(expected.x[i]) + ", " +
                   std::to_string(expected.y[i]) + ") step " + std::to_string(expected.step[i]);
        }
    }
    // Reached when every position and step agrees, so these counters are printed whether or not
    // they differ.
    return "tickCounter " + std::to_string(seen.tickCounter) + " level " + std::to_string(seen.level) + " dotsEaten " +
           std::to_string(seen.dotsEaten) + ", not " + std::to_string(expected.tickCounter) + ", " +
           std::to_string(expected.level) + ", " + std::to_string(expected.dotsEaten) + " (or scores, lives, states)";
}

// With a lookahead of 100 ticks and replanning after 30, a full plan is given up once next_
// reaches 30, since 30 + 70 >= 100. A plan cut short by the game's end is replaced sooner.
bool Planner::wantsPlan(const std::array<PlayerAim, 3>& aims) const {
    return aims != aims_ ||
           next_ + static_cast<size_t>(options_.lookaheadTicks - options_.replanAfterTicks) >= ticks_.size();
}

// The pointer leads into ticks_, so it holds only until plan() replaces them; null means the plan
// is used up.
const PlannedTick* Planner::next() { return next_ < ticks_.size() ? &ticks_[next_++] : nullptr; }

// A forced entry changes the aim from its tick to the end of the rollout. Entries apply in list
// order, so a later flee replaces an earlier pill, and a hunting player is moved only by a pill.
PlayerAim Planner::aimAt(const std::vector<Forced>& forced, int player, int tick) const {
    PlayerAim aim = aims_[player];
    for (const Forced& f : forced) {
        if (f.player != player || f.tick > tick) continue;
        if (f.then == Aim::pill) {
            aim.aim = Aim::pill;
            aim.pill = f.pill;
        } else if (aim.aim != Aim::hunt) {
            // Fleeing keeps the dots a held level keeps.
            aim.aim = aim.aim == Aim::hold ? Aim::hold : Aim::flee;
        }
    }
    return aim;
}

Planner::Outcome Planner::rollout(const GameState& start, const std::vector<Forced>& forced) {
    ++rollouts_;
    Outcome o;
    // The full lookahead length stands for "never happened", which lets fitness() treat a larger
    // tick as better.
    o.lifeLost.fill(options_.lookaheadTicks);
    o.keptDotEaten = options_.lookaheadTicks;
    ahead_.start(start);
    // While a player goes for a kept pill, a dot eaten is no loss.
    const bool holding = (aims_[1].aim == Aim::hold || aims_[2].aim == Aim::hold) && aims_[1].aim != Aim::pill &&
                         aims_[2].aim != Aim::pill;
    std::vector<uint8_t> keys;
    for (int t = 0; t < options_.lookaheadTicks; ++t) {
        const GameState& s = ahead_.state();
        PlannedTick planned;
        planned.expected = snapshotOf(s);
        keys.clear();
        DangerCache danger(s);
        for (int p = 1; p <= 2; ++p) {
            const PlayerSlot& pl = s.players[p];
            Choice choice;
            auto f = std::find_if(forced.begin(), forced.end(),
                                  [&](const Forced& x) { return x.tick == t && x.player == p; });
            // An undecided forced entry only changes the aim, through aimAt(); the way is still
            // chosen afresh.
            if (f != forced.end() && f->choice.decided) {
                choice = f->choice;
            } else {
                choice = chooseWay(s, p, aimAt(forced, p, t), danger);
                bool between = pl.lives > 0 && !choice.decided && pl.step != 0;
                // Between two cells at the start, turning back is the one other way.
                if (choice.decided || (t == 0 && between)) o.decisions.push_back({t, p, choice});
            }
            // A key is typed only when it differs from the one already steering; without a
            // direction the old key stays.
            uint8_t key = choice.direction == kNoDirection ? pl.steerKey : kSteerKeys[p][choice.direction];
            if (key != pl.steerKey) keys.push_back(key);
            planned.steerKey[p] = key;
        }
        // These must be copied before the tick is played, because s refers to the copy's live
        // state, which tick() moves on.
        const std::array<int8_t, 3> lives = {0, s.players[1].lives, s.players[2].lives};
        const uint16_t dots = s.dotsEaten;
        const uint16_t level = s.level;
        o.ticks.push_back(planned);
        const bool on = ahead_.tick(keys);
        const GameState& after = ahead_.state();
        for (int p = 1; p <= 2; ++p) {
            if (after.players[p].lives < lives[p] && o.lifeLost[p] == options_.lookaheadTicks) o.lifeLost[p] = t;
        }
        // The counts of two levels cannot be subtracted, so clearing one adds what was left of it:
        // with 5 dots to go, the tick adds 5.
        if (after.level != level) {
            o.dotsEaten += dotsPerLevel - dots;
        } else {
            o.dotsEaten += after.dotsEaten - dots;
        }
        if (holding && (after.dotsEaten != dots || after.level != level) && o.keptDotEaten == options_.lookaheadTicks) {
            o.keptDotEaten = t;
        }
        if (!on) break;
    }
    return o;
}

// Hunting players are passed over, as losing a life is what they are after. If both others lose
// one on the same tick, player 1 is named; with no loser, tick is the full lookahead.
int Planner::firstLoser(const Outcome& o, int& tick) const {
    int loser = 0;
    tick = options_.lookaheadTicks;
    for (int p = 1; p <= 2; ++p) {
        if (aims_[p].aim != Aim::hunt && o.lifeLost[p] < tick) {
            tick = o.lifeLost[p];
            loser = p;
        }
    }
    return loser;
}

// Arrays compare from the front, so a later loss of life outweighs any gain in kept or eaten dots:
// {40, 50, 0} beats {39, 100, 60}.
std::array<int, 3> Planner::fitness(const Outcome& o) const {
    int first = 0;
    firstLoser(o, first);
    return {first, o.keptDotEaten, o.dotsEaten};
}

bool Planner::holds(const Outcome& o) const {
    int first = 0;
    return firstLoser(o, first) == 0 && o.keptDotEaten == options_.lookaheadTicks;
}

void Planner::plan(const GameState& start, const std::array<PlayerAim, 3>& aims) {
    aims_ = aims;
    next_ = 0;
    std::vector<Node> nodes;
    nodes.push_back({{}, rollout(start, {})});
    size_t best = 0;
    int tries = 0;
    while (!holds(nodes[best].outcome) && tries < options_.maxTries) {
        // Widen the most promising plan not yet widened.
        size_t pick = nodes.size();
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i].expanded &&
                (pick == nodes.size() || fitness(nodes[i].outcome) > fitness(nodes[pick].outcome)))
                pick = i;
        }
        if (pick == nodes.size()) break;
        nodes[pick].expanded = true;
        // Copies, not references: the push_back into nodes further down may move the whole vector.
        const std::vector<Forced> base = nodes[pick].forced;
        const Outcome parent = nodes[pick].outcome;
        int lossTick = 0;
        int loser = firstLoser(parent, lossTick);
        // With no life lost, the plan fell short by eating a kept dot, so that tick becomes the
        // one to avoid.
        if (loser == 0) lossTick = parent.keptDotEaten;
        // New entries come after the last forced tick, which keeps the list in tick order and
        // leaves the parent's play up to there unchanged. After an entry at tick 12, the next can
        // be at 13 at the earliest.
        const int after = base.empty() ? -1 : base.back().tick;
        // The player flees from now on; or takes another way at one of its decisions before
        // the loss, the first one first, and flees from there.
        std::vector<Forced> tried;
        if (loser != 0 && (base.empty() || base.back().player != loser)) tried.push_back({after + 1, loser, Choice{}});
        // A held level's last resort: a kept pill.
        if (loser != 0 && aims_[loser].aim == Aim::hold) {
            // Distances run from the player's cell at the start of the plan, even when the pill is
            // only aimed for from a later tick.
            const Cell from = cellAt(start.players[loser].x, start.players[loser].y);
            const CellMap way = distancesFrom(start.grid, std::array<Cell, 1>{from});
            const Cell* nearest = nullptr;
            for (int i = 0; i < aims_[loser].keptCount; ++i) {
                const Cell& c = aims_[loser].kept[static_cast<size_t>(i)];
                if (start.grid.isDot(c.col, c.row) && (!nearest || way.at(c) < way.at(*nearest))) nearest = &c;
            }
            if (nearest) tried.push_back({after + 1, loser, Choice{}, Aim::pill, *nearest});
        }
        for (const Decision& d : parent.decisions) {
            // A decision after the loss cannot prevent it, and one at or before the last forced
            // tick would disturb the choices already fixed.
            if (d.tick > lossTick || d.tick <= after || (loser != 0 && d.player != loser)) continue;
            if (loser == 0 && aims_[d.player].aim != Aim::hold) continue;
            if (d.choice.between || d.choice.direction == kNoDirection) {
                // Turn back now, or do not.
                Choice c;
                c.decided = true;
                c.between = true;
                // Without a chosen direction the motion at the start tells which way to reverse:
                // moving right (2) gives left (1). A standing player has nothing to reverse.
                if (d.choice.direction == kNoDirection) {
                    int moving = directionOf(start.players[d.player].dx, start.players[d.player].dy);
                    if (moving == kNoDirection) continue;
                    c.direction = reverseOf(moving);
                } else {
                    c.direction = reverseOf(d.choice.direction);
                }
                tried.push_back({d.tick, d.player, c});
                continue;
            }
            // In a corridor the one other way is back, which turning back between cells covers.
            int ways = 0;
            for (int way = 0; way < 4; ++way) ways += walkable(start.grid, neighbour(d.choice.at, way)) ? 1 : 0;
            if (ways < 3 && d.tick > 0) continue;
            for (int way = 0; way < 4; ++way) {
                if (way == d.choice.direction || !walkable(start.grid, neighbour(d.choice.at, way))) continue;
                Choice c = d.choice;
                c.direction = way;
                tried.push_back({d.tick, d.player, c});
            }
        }
        for (const Forced& f : tried) {
            if (tries >= options_.maxTries) break;
            std::vector<Forced> forced = base;
            forced.push_back(f);
            ++tries;
            nodes.push_back({forced, rollout(start, forced)});
            // The strict comparison keeps the earlier plan when two are equally fit.
            if (fitness(nodes.back().outcome) > fitness(nodes[best].outcome)) best = nodes.size() - 1;
            if (holds(nodes[best].outcome)) break;
        }
    }
    // If the tries run out before a plan holds, the fittest one found is still used.
    ticks_ = std::move(nodes[best].outcome.ticks);
}

}  // namespace zm::soak
